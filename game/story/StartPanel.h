#pragma once
#include <string>

#include "framework/ui/BindUIPanelAttribute.h"
#include "framework/ui/PanelRegistration.h"
#include "framework/ui/UIPanel.h"

namespace engine {
class RectTransform;
}

// The story game's start panel: begins the story on the story panel, or quits to the
// game-selection scene. Creating it loads the story, so a story that cannot be read stops the
// panel system's set-up before anything is shown.
class StartPanel : public Vesk::Basic::UIPanel {
    friend class Vesk::Basic::PanelRegistration;

public:
    static inline const Vesk::Basic::BindUIPanelAttribute Bind{Vesk::Basic::UIPaneLLayerType::BOTTOM, "UI/Panel-Start"};

    // "Button-StartGame": a native ad, the story panel pushed above this one, and the opening
    // node (0, -1) opened on it. "Button-QuitGame": the panel system torn down and "00-Start"
    // loaded. Any other button: nothing.
    void AddCallbackToBtn(const std::string& btnNam) override;
    // Loads the story (once per run; later entries find it loaded).
    void InitData() override;

private:
    StartPanel(const std::string& path, Vesk::Basic::UIPaneLLayerType layer, engine::RectTransform* rect);
};
