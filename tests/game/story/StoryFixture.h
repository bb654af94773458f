#pragma once
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/ErrorBoundary.h"
#include "engine/core/GameObject.h"
#include "engine/platform/HostBridge.h"
#include "engine/platform/RecordingHost.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/UIFixture.h"
#include "framework/assets/AudioSystem2D.h"
#include "framework/core/GameManager.h"
#include "framework/ui/Helper.h"
#include "framework/ui/UISystemStatic.h"
#include "game/ads/AdEmpty.h"
#include "game/story/SceneNodeMgr.h"
#include "game/story/SceneUIPanel.h"
#include "game/story/StoryGame.h"

namespace story_test {

// The shipped templates and sounds, the story game registered, a recording host, the ad relay
// (ad mode off unless a test turns it on) and a story file of the test's own that shadows the
// shipped one (PutStory).
class StoryTest : public framework_test::UITest {
protected:
    static constexpr double kStep = 0.01;

    void SetUp() override {
        UITest::SetUp();
        Vesk::Basic::detail::ResetAudioSystem2D();
        story_detail::ResetSceneNodeMgr();
        engine::AudioDevice::Set(nullptr);
        auto host = std::make_unique<engine::RecordingHost>();
        m_host = host.get();
        engine::Host::Set(std::move(host));
        RegisterStoryGame();
        MakeRelay();
    }
    void TearDown() override {
        Vesk::Basic::UISystemStatic::Clear();
        UITest::TearDown();
        Vesk::Basic::detail::ResetAudioSystem2D();
        story_detail::ResetSceneNodeMgr();
        engine::Host::Set(nullptr);
        engine::AudioDevice::Set(nullptr);
    }

    // A story document with these nodes, in the overlay that shadows the shipped story.
    void PutStory(const std::string& nodes) const {
        Put("Texts/SceneNodeFile.xml",
            "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n<SceneNodeFile "
            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n" +
                nodes + "</SceneNodeFile>\n");
    }

    // The panel system up with the start panel shown (which reads the story), then the story
    // panel pushed above it, as the start button does, with nothing opened on it yet.
    SceneUIPanel& StoryPanel() {
        Vesk::Basic::UISystemStatic::Initialize();
        Vesk::Basic::UISystemStatic::PushUIPanel("UI/Panel-Start");
        auto* panel = dynamic_cast<SceneUIPanel*>(Vesk::Basic::UISystemStatic::PushUIPanel("UI/Panel-SceneUI"));
        if (!panel) throw std::logic_error("no story panel");
        Frame();  // the first frame: the game manager and the relay start up
        engine::Log::SetEnabled(true);
        m_host->clearCalls();
        return *panel;
    }
    static const SceneNode* Node(int index, int line) { return SceneNodeMgr::Instance()->GetSceneNode(index, line); }

    // Game time goes on in steps of 10 ms.
    void Advance(double seconds) { Frames(static_cast<int>(std::lround(seconds / kStep)), kStep); }

    static engine::GameObject* PanelRoot() {
        return engine::GameObject::Find("Panel-SceneUI");
    }
    static engine::GameObject* At(const std::string& path) {
        engine::GameObject* root = PanelRoot();
        engine::GameObject* go = root ? Vesk::Basic::Helper::FindChild(root, path) : nullptr;
        if (!go) throw std::logic_error("no object at " + path);
        return go;
    }
    static bool Shown(const std::string& path) { return At(path)->activeInHierarchy(); }
    static std::string TextAt(const std::string& path) {
        auto* text = At(path)->GetComponent<engine::Text>();
        if (!text) throw std::logic_error("no text at " + path);
        return text->text();
    }
    static std::string SpriteAt(const std::string& path) {
        auto* image = At(path)->GetComponent<engine::Image>();
        if (!image) throw std::logic_error("no image at " + path);
        return image->sprite() ? image->sprite()->path() : "none";
    }
    // Presses the button as a finished tap would: only when it can be pressed.
    static void Press(const std::string& path) {
        auto* button = At(path)->GetComponent<engine::Button>();
        if (!button) throw std::logic_error("no button at " + path);
        if (!button->IsInteractable()) throw std::logic_error(path + " cannot be pressed");
        button->Press();
    }
    // Which view is shown, as a word.
    static std::string View() {
        std::string shown;
        const std::pair<const char*, const char*> views[] = {{"SceneStartNode-BackgroundBlack", "start"},
                                                             {"SceneCharacterNode-Background", "character"},
                                                             {"SceneTimeNode-BackgroundBlack", "time"},
                                                             {"SceneEndNode-BackgroundBlack", "end"}};
        for (const auto& [path, word] : views)
            if (Shown(path)) shown += shown.empty() ? word : std::string("+") + word;
        return shown.empty() ? "none" : shown;
    }
    static std::string Key(const SceneNode* node) {
        return node ? std::to_string(node->Index) + "," + std::to_string(node->MainCharacterNumber) : "none";
    }
    static std::vector<std::string> History(const SceneUIPanel& panel) {
        std::vector<std::string> out;
        for (const SceneNode* n : panel.LinkedList) out.push_back(Key(n));
        return out;
    }

    // The clip numbered channel `channel` (0, 1) plays, or "" when it is silent.
    static std::string Playing(int channel) {
        const auto players = Vesk::Basic::GameManager::Instance()->gameObject().GetComponents<engine::AudioSource>();
        const engine::AudioSource* player = players.at(static_cast<std::size_t>(channel));
        return player->isPlaying() && player->clip() ? player->clip()->path() : "";
    }
    // What the players were asked since the last call, as "Play Music/a", "OneShot Music/b".
    std::vector<std::string> AudioEvents() {
        const auto& events = engine::AudioDevice::Current().events();
        std::vector<std::string> out;
        for (std::size_t i = m_audioMark; i < events.size(); ++i) {
            const engine::AudioEvent& e = events[i];
            const char* kind = e.kind == engine::AudioEvent::Kind::Play      ? "Play "
                               : e.kind == engine::AudioEvent::Kind::OneShot ? "OneShot "
                                                                              : "Stop ";
            out.push_back(kind + e.clipPath);
        }
        m_audioMark = events.size();
        return out;
    }
    std::vector<std::string> HostCalls() {
        std::vector<std::string> out;
        for (const engine::HostCall& c : m_host->calls()) out.push_back(c.method);
        m_host->clearCalls();
        return out;
    }
    // The messages of the errors caught at the engine's boundaries since the last call.
    std::vector<std::string> CaughtErrors() {
        std::vector<std::string> out;
        for (const auto& e : engine::CaughtErrors::Since(m_errorMark)) out.push_back(e.message);
        m_errorMark = engine::CaughtErrors::Count();
        return out;
    }

    engine::RecordingHost* m_host = nullptr;
    AdEmpty* m_relay = nullptr;

private:
    void MakeRelay() {
        engine::GameObject* root = engine::GameObject::Create("AdEmpty");
        m_relay = root->AddComponent<AdEmpty>();
    }

    std::size_t m_audioMark = 0;
    std::size_t m_errorMark = 0;
};

}  // namespace story_test
