/*
 * Swaps a changed story file into the running game, or keeps the old story and shows the reason.
 * Follow hooks WatchStory to the story manager, and WatchStory registers Reload with the asset
 * watch. Reload does everything that can be refused on local values first: it parses the file,
 * then finds the played route in it by key. Only then does it replace the manager's story and hand
 * the new pointers to the panel.
 */
#include "game/story/StoryReloader.h"

#include <cstdio>
#include <exception>
#include <memory>

#include "engine/assets/AssetWatch.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/assets/TextSystem.h"
#include "game/story/PATH.h"
#include "game/story/SceneNodeFile.h"
#include "game/story/SceneNodeMgr.h"
#include "game/story/SceneUIPanel.h"

namespace {

// The watch Reload was last registered with, kept only to compare its address.
engine::AssetWatch* g_watchedBy = nullptr;

std::string KeyText(const SceneNode& node) {
    return "(" + std::to_string(node.Index) + ", " + std::to_string(node.MainCharacterNumber) + ")";
}

// The node of `story` with the key of `old`; throws naming the key when there is none.
const SceneNode* Moved(const SceneNodeFile& story, const SceneNode* old) {
    // Node pointers belong to one story, so the key is what carries a node over to another.
    const SceneNode* found = SceneNodeMgr::Find(story, old->Index, old->MainCharacterNumber);
    if (!found)
        throw std::runtime_error("the changed story has no node " + KeyText(*old) +
                                 ", which the route so far passes; the old story plays on");
    return found;
}

engine::GameObject* Overlay() { return engine::GameObject::Find(StoryReloader::kOverlayName); }

}  // namespace

void StoryReloader::Follow() { SceneNodeMgr::onInitData = &StoryReloader::WatchStory; }

void StoryReloader::WatchStory() {
    engine::AssetWatch* watch = engine::AssetWatch::Current();
    // The hook may run more than once; without this test the same watch would be given Reload
    // again.
    if (!watch || watch == g_watchedBy) return;
    g_watchedBy = watch;
    const std::string_view file = PATH::PATH_FILE_SCENENODE;
    // The path up to its first dot: "a/b.json" would be watched as "a/b". A path without a dot is
    // kept whole, since substr takes npos as the rest.
    watch->Watch(engine::TextAsset::Kind(), std::string(file.substr(0, file.find('.'))), &StoryReloader::Reload);
}

void StoryReloader::Reload() {
    std::unique_ptr<SceneNodeFile> story;
    try {
        story = Vesk::Basic::TextSystem::ReadFromResourcesPath<SceneNodeFile>(PATH::PATH_FILE_SCENENODE);
        if (!story || story->SceneNodeList.empty()) throw std::runtime_error("it holds no story nodes");
    } catch (const std::exception& e) {
        ShowError(std::string("the story file does not read: ") + e.what() + "; the old story plays on");
        return;
    }
    SceneUIPanel* panel = SceneUIPanel::Live();
    StoryRules::History route;
    const SceneNode* current = nullptr;
    try {
        if (panel) {
            // Order and repeats are kept, as the history rules count on both. One missing node
            // throws and drops the whole route, with the panel still untouched.
            for (const SceneNode* played : panel->LinkedList) route.push_back(Moved(*story, played));
            // Moved over on its own because it need not be the last node of the history; with none
            // on screen it stays null.
            if (panel->CurSceneNode) current = Moved(*story, panel->CurSceneNode);
        }
    } catch (const std::exception& e) {
        ShowError(e.what());
        return;
    }
    // The old nodes live until the panel has moved over to the new ones.
    const std::unique_ptr<SceneNodeFile> old = SceneNodeMgr::Instance()->Replace(std::move(story), SceneNodeMgr::TagOfStoryFile());
    HideError();
    std::fprintf(stderr, "vesk: the story was read again\n");
    if (panel) panel->Rebind(std::move(route), current);
}

// The overlay is built on the first error and found by name afterwards, so a later error only
// changes its text.
void StoryReloader::ShowError(const std::string& message) {
    std::fprintf(stderr, "vesk: %s\n", message.c_str());
    engine::GameObject* overlay = Overlay();
    if (!overlay) {
        overlay = engine::GameObject::Create(kOverlayName);
        overlay->AddComponent<engine::RectTransform>();
        auto* canvas = overlay->AddComponent<engine::Canvas>();
        canvas->SetRenderMode(engine::RenderMode::ScreenSpaceOverlay);
        canvas->SetSortingOrder(1000);
        // A strip along the bottom that lets every press through to the game.
        engine::GameObject* strip = engine::GameObject::Create("Image-Error", &overlay->transform());
        auto* rect = strip->AddComponent<engine::RectTransform>();
        // Anchored to both bottom corners with a width delta of 0, the strip is as wide as the
        // canvas and 110 high, growing upwards from its bottom pivot.
        rect->SetAnchors({0, 0}, {1, 0});
        rect->SetPivot({0.5f, 0});
        rect->SetSizeDelta({0, 110});
        auto* image = strip->AddComponent<engine::Image>();
        image->SetColor({0.45f, 0.08f, 0.08f, 0.85f});
        image->SetRaycastTarget(false);
        engine::GameObject* label = engine::GameObject::Create("Text-Error", &strip->transform());
        auto* labelRect = label->AddComponent<engine::RectTransform>();
        labelRect->SetAnchors({0, 0}, {1, 1});
        // Stretched over the strip less these amounts, so the text area is 110 - 16 = 94 high.
        labelRect->SetSizeDelta({-48, -16});
        auto* text = label->AddComponent<engine::Text>();
        text->SetFontSize(24);
        text->SetColor(engine::Color::White());
        text->SetAlignment(engine::TextAnchor::MiddleLeft);
        text->SetRaycastTarget(false);
        // Keeps the message up across a scene change; HideError takes it down once a story reads
        // and fits the route.
        engine::Object::DontDestroyOnLoad(overlay);
    }
    if (auto* text = overlay->GetComponentInChildren<engine::Text>()) text->SetText(message);
}

void StoryReloader::HideError() {
    if (engine::GameObject* overlay = Overlay()) engine::Object::Destroy(overlay);
}
