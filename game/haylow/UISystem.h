#pragma once
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/haylow/BasePanel.h"

namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine

namespace Haylow {

// The fairy tale's panel switcher ("Haylow.UISystem"): it keeps the scene's panels and shows
// one at a time, and plays the click sound the panels' buttons make. The scene opens on the
// start panel.
class UISystem : public engine::Component {
public:
    std::vector<engine::Ref<BasePanel>> UIPanels;
    engine::Ref<engine::AudioSource> AudioSource;
    std::shared_ptr<engine::AudioClip> ClickClip;

    // Fires the click sound once; clicks in quick succession overlap.
    void PlayClickClip();

    // The first panel whose class is exactly T, or none.
    template <class T>
    T* GetPanel() const {
        for (const auto& ref : UIPanels)
            if (BasePanel* p = ref.get(); p && typeid(*p) == typeid(T)) return static_cast<T*>(p);
        return nullptr;
    }

    // Hides every panel whose class is not exactly T, then shows the panel of class T (the last
    // one, when there are several) and returns it.
    template <class T>
    T* ShowPanel() {
        T* shown = nullptr;
        for (const auto& ref : UIPanels)
            if (BasePanel* p = ref.get(); p && typeid(*p) == typeid(T)) shown = static_cast<T*>(p);
        // Hiding everything with nothing to show would leave the player before an empty
        // screen; refusing first keeps the panel they were on.
        if (!shown) throw std::logic_error(NoPanelMessage(typeid(T)));
        for (const auto& ref : UIPanels)
            if (BasePanel* p = ref.get(); p && typeid(*p) != typeid(T)) p->Hide();
        shown->Show();
        return shown;
    }

    static void RegisterKind();

protected:
    void Start() override;

private:
    static std::string NoPanelMessage(std::type_index panelClass);
};

}  // namespace Haylow
