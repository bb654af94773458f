#include "game/story/StartPanel.h"

#include <stdexcept>

#include "engine/core/Scene.h"
#include "framework/ui/UISystemStatic.h"
#include "game/ads/AdEmpty.h"
#include "game/story/AdRelay.h"
#include "game/story/PATH.h"
#include "game/story/SceneNodeMgr.h"
#include "game/story/SceneUIPanel.h"

using Vesk::Basic::UISystemStatic;

StartPanel::StartPanel(const std::string& path, Vesk::Basic::UIPaneLLayerType layer, engine::RectTransform* rect)
    : UIPanel(path, layer, rect) {}

void StartPanel::InitData() {
    UIPanel::InitData();
    SceneNodeMgr::Instance()->InitData();
    // The start button opens the opening node and its music plays on that click: looked up
    // now, it is decoded by then.
    try {
        SceneUIPanel::PrepareSoundsOf(*SceneNodeMgr::Instance()->GetSceneNode(0, -1));
    } catch (const std::exception&) {
        // A story without an opening node: the start button reports it.
    }
}

void StartPanel::AddCallbackToBtn(const std::string& btnNam) {
    if (btnNam == "Button-StartGame") {
        RequireAdEmpty("Button-StartGame").ADShowNative();
        auto* story = dynamic_cast<SceneUIPanel*>(UISystemStatic::PushUIPanel(PATH::PATH_PANEL_SCENEUI));
        if (!story) throw std::logic_error("Button-StartGame: the panel at UI/Panel-SceneUI is no SceneUIPanel");
        story->SetSceneNodeData(SceneNodeMgr::Instance()->GetSceneNode(0, -1));
        return;
    }
    if (btnNam == "Button-QuitGame") {
        UISystemStatic::Clear();
        engine::SceneManager::LoadScene("00-Start");
    }
}
