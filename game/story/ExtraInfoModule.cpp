/*
 * Shows a menu of privacy texts and, for the entry pressed, a second panel with its text. One
 * module is live at a time: Awake finds the two panels, checks the layout, claims s_instance and
 * only then wires the buttons. A menu click runs OpenShowInfoPanel, which looks the button's name
 * up in kMenu, loads that text and swaps the panels; CloseShowInfoPanel swaps them back. The
 * handlers use panels and widgets without testing them, relying on the check made in Awake.
 */
#include "game/story/ExtraInfoModule.h"

#include <stdexcept>
#include <string_view>

#include "engine/assets/ResourcesStore.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Text.h"

using engine::Button;
using engine::GameObject;

namespace {

// Pairs a menu button's object name with the resource path of the text it opens.
struct MenuEntry {
    const char* button;
    const char* textPath;
};

// Drives the layout check, the wiring and the lookup alike, so a row added here also makes its
// button mandatory under "ExtraInfoPanel".
constexpr MenuEntry kMenu[] = {
    {"btnPermissionList", "隐私政策清单文本/权限清单"},
    {"btnPersonalInfo", "隐私政策清单文本/个人信息收集"},
    {"btnInfoList", "隐私政策清单文本/第三方共享个人信息清单"},
};

// The menu may group its buttons under layout objects, so they are looked for at any depth.
Button* FindButtonBelow(GameObject& root, std::string_view name) {
    Button* found = nullptr;
    // The callback returns true to go on and false to stop. An object with the right name but no
    // Button does not end the search, so a later one of that name can still be found.
    root.Visit(true, [&](GameObject& go) {
        if (&go == &root || go.name() != name) return true;
        found = go.GetComponent<Button>();
        return found == nullptr;
    });
    return found;
}

GameObject* DirectChild(GameObject& parent, std::string_view name) {
    engine::Transform* t = parent.transform().Find(name);
    return t ? &t->gameObject() : nullptr;
}

}  // namespace

engine::Ref<ExtraInfoModule> ExtraInfoModule::s_instance;

ExtraInfoModule* ExtraInfoModule::Instance() { return s_instance.get(); }

// "btnInfoList", for example, gives the third path in kMenu; an unknown name gives an empty
// string, which OpenShowInfoPanel takes as not found.
std::string ExtraInfoModule::TextPathOf(const std::string& buttonName) {
    for (const MenuEntry& e : kMenu)
        if (buttonName == e.button) return e.textPath;
    return "";
}

void ExtraInfoModule::Awake() {
    ExtraInfoModule* live = s_instance.get();
    // A second copy removes its own object and returns before wiring anything, so the first module
    // stays the live one.
    if (live && live != this) {
        Destroy(&gameObject());
        return;
    }
    // Both lookups come before RequireLayout, which tests their results and searches the menu
    // panel for its buttons. Only direct children are considered here.
    m_extraInfoPanel = DirectChild(gameObject(), "ExtraInfoPanel");
    m_showInfoPanel = DirectChild(gameObject(), "ShowInfoPanel");
    // A module with a broken layout must not become the live one: a sound copy in a later
    // scene can then still take its place.
    RequireLayout();
    s_instance = this;
    DontDestroyOnLoad(&gameObject());
    WireButtons();
}

// Throws at the first missing piece, naming it and the object. Whatever WireButtons or a handler
// comes to dereference without a test has to be covered here.
void ExtraInfoModule::RequireLayout() const {
    const std::string where = "ExtraInfoModule on \"" + gameObject().name() + "\": ";
    if (!m_extraInfoPanel) throw std::runtime_error(where + "no child \"ExtraInfoPanel\"");
    if (!m_showInfoPanel) throw std::runtime_error(where + "no child \"ShowInfoPanel\"");
    for (const MenuEntry& e : kMenu)
        if (!FindButtonBelow(*m_extraInfoPanel, e.button))
            throw std::runtime_error(where + "no button \"" + e.button + "\" under \"ExtraInfoPanel\"");
    if (!btnCloseExtraInfoPanel) throw std::runtime_error(where + "btnCloseExtraInfoPanel is not set");
    if (!btnCloseShowInfoPanel) throw std::runtime_error(where + "btnCloseShowInfoPanel is not set");
    if (!txtContent) throw std::runtime_error(where + "txtContent is not set");
    if (!sbContentScrollbar) throw std::runtime_error(where + "sbContentScrollbar is not set");
}

void ExtraInfoModule::WireButtons() {
    // Listeners hold a Ref instead of `this`, so a click that arrives once the module is gone does
    // nothing. The name is captured by value because the loop's string ends with each pass.
    const engine::Ref<ExtraInfoModule> self(this);
    for (const MenuEntry& e : kMenu) {
        const std::string name = e.button;
        FindButtonBelow(*m_extraInfoPanel, name)->onClick().AddListener([self, name] {
            if (ExtraInfoModule* m = self.get()) m->OpenShowInfoPanel(name);
        });
    }
    btnCloseExtraInfoPanel->onClick().AddListener([self] {
        if (ExtraInfoModule* m = self.get()) m->CloseExtraInfoPanel();
    });
    btnCloseShowInfoPanel->onClick().AddListener([self] {
        if (ExtraInfoModule* m = self.get()) m->CloseShowInfoPanel();
    });
}

// Works on the live module even when called on another copy, whose own panel pointers may never
// have been set.
void ExtraInfoModule::ShowExtraInfoPanel() {
    ExtraInfoModule* live = Instance();
    if (!live) throw std::logic_error("ShowExtraInfoPanel(): no live ExtraInfoModule");
    live->m_extraInfoPanel->SetActive(true);
}

void ExtraInfoModule::CloseExtraInfoPanel() { m_extraInfoPanel->SetActive(false); }

// An unknown name is only logged, and the text panel still opens with the content it already had.
// A missing asset throws before the panels are swapped, so the menu stays up.
void ExtraInfoModule::OpenShowInfoPanel(const std::string& buttonName) {
    const std::string path = TextPathOf(buttonName);
    if (path.empty()) {
        engine::Log::Error("未找到文本");
    } else {
        auto text = engine::ResourcesStore::Instance().Load<engine::TextAsset>(path);
        if (!text) throw std::runtime_error("OpenShowInfoPanel(): no text asset \"" + path + "\" in the resources store");
        txtContent->SetText(text->text());
    }
    m_extraInfoPanel->SetActive(false);
    m_showInfoPanel->SetActive(true);
}

void ExtraInfoModule::CloseShowInfoPanel() {
    // While the text panel is still shown, so its scroll view follows the bar back to the top.
    sbContentScrollbar->SetValue(1);
    sbContentScrollbar->SetSize(1);
    // Cleared so that the next opening does not start with the previous text.
    txtContent->SetText("");
    m_extraInfoPanel->SetActive(true);
    m_showInfoPanel->SetActive(false);
}

void ExtraInfoModule::RegisterKind() {
    engine::TypeRegistry::Instance()
        .Register<ExtraInfoModule>("ExtraInfoModule")
        .Field("btnCloseExtraInfoPanel", &ExtraInfoModule::btnCloseExtraInfoPanel)
        .Field("btnCloseShowInfoPanel", &ExtraInfoModule::btnCloseShowInfoPanel)
        .Field("txtContent", &ExtraInfoModule::txtContent)
        .Field("sbContentScrollbar", &ExtraInfoModule::sbContentScrollbar)
        .Method("ShowExtraInfoPanel", &ExtraInfoModule::ShowExtraInfoPanel)
        .Method("CloseExtraInfoPanel", &ExtraInfoModule::CloseExtraInfoPanel)
        .Method("OpenShowInfoPanel", &ExtraInfoModule::OpenShowInfoPanel)
        .Method("CloseShowInfoPanel", &ExtraInfoModule::CloseShowInfoPanel);
}
