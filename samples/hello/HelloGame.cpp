// The whole game: a scene whose one object starts the panel system and shows the hello panel;
// its button opens the greeting panel above it, whose button closes it again.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "framework/core/GameManager.h"
#include "framework/ui/PanelRegistration.h"
#include "framework/ui/UIPanel.h"
#include "framework/ui/UISystemStatic.h"

namespace {

using Vesk::Basic::UIPaneLLayerType;
using Vesk::Basic::UISystemStatic;

// Each path is used both to bind a panel class and to push or pop it, so the two uses must stay
// the same string.
constexpr const char* kHelloPanel = "UI/Panel-Hello";
constexpr const char* kGreetingPanel = "UI/Panel-Greeting";

class HelloPanel : public Vesk::Basic::UIPanel {
    // The constructor is private, so PanelRegistration needs this friendship to create the panel.
    friend class Vesk::Basic::PanelRegistration;

public:
    // Ties the class to its layer and path. Being inline, the static member can be defined here
    // inside the class.
    static inline const Vesk::Basic::BindUIPanelAttribute Bind{UIPaneLLayerType::BOTTOM, kHelloPanel};

    void AddCallbackToBtn(const std::string& btnName) override {
        // Buttons are told apart by name alone: renaming the button in the panel without changing
        // this string makes a click do nothing.
        if (btnName == "Button-Open") UISystemStatic::PushUIPanel(kGreetingPanel);
    }

private:
    HelloPanel(const std::string& path, UIPaneLLayerType layer, engine::RectTransform* rect)
        : UIPanel(path, layer, rect) {}
};

class GreetingPanel : public Vesk::Basic::UIPanel {
    friend class Vesk::Basic::PanelRegistration;

public:
    // Uses MID where the hello panel uses BOTTOM, which is what puts the greeting above it.
    static inline const Vesk::Basic::BindUIPanelAttribute Bind{UIPaneLLayerType::MID, kGreetingPanel};

    void AddCallbackToBtn(const std::string& btnName) override {
        // Pops by the path that HelloPanel pushed, leaving the hello panel's own entry alone.
        if (btnName == "Button-Close") UISystemStatic::PopUIPanel(kGreetingPanel);
    }

private:
    GreetingPanel(const std::string& path, UIPaneLLayerType layer, engine::RectTransform* rect)
        : UIPanel(path, layer, rect) {}
};

// The scene's entry object.
class HelloStart : public engine::Component {
protected:
    void Awake() override { Vesk::Basic::GameManager::Instance(); }
    void OnEnable() override {
        // The panel system is set up before the first panel is pushed into it.
        UISystemStatic::Initialize();
        UISystemStatic::PushUIPanel(kHelloPanel);
    }
};

}  // namespace

// Makes the entry component known by name and registers both panel classes, which has to be done
// before HelloStart pushes a panel by its path.
void VeskRegisterGame() {
    engine::TypeRegistry::Instance().Register<HelloStart>("HelloStart");
    Vesk::Basic::PanelRegistration::Add<HelloPanel>();
    Vesk::Basic::PanelRegistration::Add<GreetingPanel>();
}
