#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"
#include "framework/ui/UIPanel.h"

namespace engine {
class Camera;
class Canvas;
class GameObject;
class StagedLayout;
}  // namespace engine

namespace Vesk::Basic {

namespace detail {
// Forgets everything without touching the scene (a fresh engine per test).
void ResetUISystemStatic();
}  // namespace detail

// The panel system. Initialize builds the UI root from "UI/UIRoot" and one hidden panel per
// entry of the panel registration table, under the layer parent of its layer ("BOTTOM", "MID",
// "TOP"), registered by panel path. Panels are shown by pushing them onto the panel stack, on
// which layers rise strictly from bottom to top: a push closes the panels of the same or a
// higher layer and pauses the one beneath.
//
// Before Initialize, and after Clear, there is no registry and no stack: every path counts as
// unregistered, so PushUIPanel and PopUIPanel raise their errors naming it, GetTopUIPanel
// gives none and OpenAudioListener has no listener to switch and does nothing. Failing loudly
// on push and pop points at the missing Initialize instead of showing nothing.
class UISystemStatic {
public:
    // Does nothing when already initialised, also after a failed attempt, until Clear.
    static void Initialize();
    // Shows the registered panel on top of the stack and returns it. Throws
    // "ShowUIPanel() is error! uiPanth=<path>" for an empty or unregistered path.
    static UIPanel* PushUIPanel(const std::string& uiPath);
    // Takes the panel off the top when it is there; nothing when another panel is on top.
    // Throws "PopUIPanel() is error! uiPath=<path>" for an empty stack, an empty path or an
    // unregistered one.
    static void PopUIPanel(const std::string& uiPath);
    static UIPanel* GetTopUIPanel();
    // Hides and clears every panel, drops the registry and the stack, destroys the UI root,
    // and allows a new Initialize.
    static void Clear();
    // Switches the audio listener on the UI camera's object.
    static void OpenAudioListener(bool isOpen);

    // Places the UI root and every registered panel as Initialize would, for a scene not loaded
    // yet whose pictures are made ahead (see engine::NextScreens); nothing while initialised,
    // since the loaded scene's own pictures are made ahead already.
    static void StageAhead(engine::StagedLayout& staging);

    static bool IsInitialize();
    static engine::Canvas* UIRoot();
    static engine::Camera* UICamera();

private:
    friend void detail::ResetUISystemStatic();

    // The registry keeps the panels in registration order for Clear.
    struct Registry {
        std::unordered_map<std::string, std::shared_ptr<UIPanel>> byPath;
        std::vector<std::shared_ptr<UIPanel>> inOrder;
    };

    static void GetAllUIPanel();
    // The UI root is an object of its scene: when a scene load (of any kind, not only the quit
    // button's, which clears first) has taken it away, the registry and the stack hold dead
    // panels. Every operation first forgets them, as Clear would, so the next Initialize
    // builds anew and nothing acts on the panels of a scene that is gone.
    static void ForgetIfItsSceneIsGone();
    static bool InStack(const UIPanel* panel);

    static std::unique_ptr<Registry> m_uiPanelDic;
    static std::unique_ptr<std::vector<std::shared_ptr<UIPanel>>> m_uiPanelStack;  // top at the back
    static engine::Ref<engine::Camera> m_uiCamera;
    static engine::Ref<engine::Canvas> m_uiRoot;
    static engine::Ref<engine::GameObject> m_uiRootObject;  // also when it turned out to have no canvas
    static std::string m_uiRootPath;
    static bool isInitialize;
};

}  // namespace Vesk::Basic
