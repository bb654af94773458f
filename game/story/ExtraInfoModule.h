#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Button;
class GameObject;
class Scrollbar;
class Text;
}  // namespace engine

// The app's privacy information: a menu of three entries and a panel that shows the chosen
// text, read from a text asset. One module lives for the whole run; it persists across scene
// loads, and a copy that a later scene brings along destroys itself, so whatever wants the
// menu must go through Instance() rather than a copy of its own scene.
class ExtraInfoModule : public engine::Component {
public:
    // The live module, or none; it creates nothing.
    static ExtraInfoModule* Instance();

    // Set in the module's document; the code never assigns them.
    engine::Ref<engine::Button> btnCloseExtraInfoPanel;
    engine::Ref<engine::Button> btnCloseShowInfoPanel;
    engine::Ref<engine::Text> txtContent;
    engine::Ref<engine::Scrollbar> sbContentScrollbar;

    // Shows the menu of the live module, whichever copy it is called on. Raises
    // std::logic_error when no module is live.
    void ShowExtraInfoPanel();
    void CloseExtraInfoPanel();
    // Shows the text that belongs to the menu button of that name. A name that belongs to no
    // text is logged as an error and the text panel opens on what the label holds. Raises
    // std::runtime_error naming the path when the text asset is missing; the menu then stays.
    void OpenShowInfoPanel(const std::string& buttonName);
    // Back from the text to the menu, with the scroll bar reset for the next text.
    void CloseShowInfoPanel();

    engine::GameObject* extraInfoPanel() const { return m_extraInfoPanel.get(); }
    engine::GameObject* showInfoPanel() const { return m_showInfoPanel.get(); }

    // The resource path of the text a menu button shows; "" for a name that has none.
    static std::string TextPathOf(const std::string& buttonName);

    static void RegisterKind();

protected:
    // Raises std::runtime_error naming the first missing part of the module's layout; the
    // module then does not become the live one.
    void Awake() override;

private:
    void RequireLayout() const;
    void WireButtons();

    static engine::Ref<ExtraInfoModule> s_instance;

    engine::Ref<engine::GameObject> m_extraInfoPanel;
    engine::Ref<engine::GameObject> m_showInfoPanel;
};
