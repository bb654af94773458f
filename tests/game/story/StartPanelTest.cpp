/*
 * Drives the start panel from the story scene's entry object through to the opening story node,
 * then back again by way of pause or quit. Most tests put a small story into the overlay, run the
 * entry for a frame, press buttons by object path and read back the top panel, the visible view
 * and the recorded host calls. The story has to be written before the entry runs, because that is
 * when it is read. One test compares the staged layout with what is really drawn, and the last
 * goes through real scene loads to check what survives leaving the scene.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/assets/ResourcesStore.h"
#include "engine/assets/SceneDocuments.h"
#include "engine/core/Scene.h"
#include "engine/platform/Platform.h"
#include "engine/render/CanvasRenderer.h"
#include "engine/render/StagedLayout.h"
#include "engine/render/null/NullPresenter.h"
#include "engine/ui/CanvasGroup.h"
#include "framework/ui/PanelRegistration.h"
#include "framework/ui/UISystemStatic.h"
#include "game/GameModule.h"
#include "game/story/CatSceneInitialier.h"
#include "game/story/StartPanel.h"
#include "game/story/StoryFixture.h"

namespace {

using Strings = std::vector<std::string>;
using Vesk::Basic::UISystemStatic;

// Both choices lead to index 1, the first with main character 0 and the second with 1. Only node
// "1,1" exists, so the second choice is the one that can be followed here. The opening node has
// the key "0,-1", which the tests look for after a start.
constexpr const char* kStory = R"(
  <SceneNodeList xsi:type="SceneStartNode" Index="0" MainCharacterNumber="-1">
    <SelectCharacterImagePaths /><SelectCharacterImagePaths />
    <SelectCharacterDialogs /><SelectCharacterDialogs />
    <SelectCharacterNames>N0</SelectCharacterNames><SelectCharacterNames>N1</SelectCharacterNames>
    <SelectToIndexs>1</SelectToIndexs><SelectToIndexs>1</SelectToIndexs>
    <SelectToMainCharacterNumbers>0</SelectToMainCharacterNumbers><SelectToMainCharacterNumbers>1</SelectToMainCharacterNumbers>
  </SceneNodeList>
  <SceneNodeList xsi:type="SceneTimeNode" Index="1" MainCharacterNumber="1" DialogText="card" ToNextIndex="2" />
)";

// Adds the scene entry and presses on the start panel to the story fixture. The inherited Press()
// looks only beneath Panel-SceneUI, so buttons of the start panel need PressStart().
class StartPanelTest : public story_test::StoryTest {
protected:
    // The entry object of the story scene, as the scene "Cat" places it.
    void EnterStoryScene() {
        // The panel appears only once a frame has run, so callers can look at the top panel as
        // soon as this returns.
        engine::GameObject::Create("CatSceneInitialier")->AddComponent<CatSceneInitialier>();
        Frame();
        engine::Log::SetEnabled(true);
        // Reading the host calls also clears them. Dropping those made during entry lets a test
        // compare exactly what its own press caused.
        HostCalls();
    }
    static engine::GameObject* StartRoot() { return engine::GameObject::Find("Panel-Start"); }
    // Throws instead of pressing when the panel is covered or disabled, so a test cannot go on
    // after a tap that a player could not have made.
    static void PressStart(const char* button) {
        auto* b = Vesk::Basic::Helper::FindChild<engine::Button>(StartRoot(), button);
        if (!b->IsInteractable()) throw std::logic_error(std::string(button) + " cannot be pressed");
        b->Press();
    }
    static std::string Top() {
        Vesk::Basic::UIPanel* top = UISystemStatic::GetTopUIPanel();
        return top ? top->m_uiPrefabPath : "none";
    }
};

TEST_F(StartPanelTest, TheSceneEntryShowsTheStartPanelAndItsStartButtonOpensTheOpeningNode) {
    PutStory(kStory);
    EnterStoryScene();
    ASSERT_EQ(Top(), "UI/Panel-Start");
    EXPECT_TRUE(engine::CanvasGroup::EffectiveInteractable(*StartRoot()));

    // Buttons of other names do nothing.
    UISystemStatic::GetTopUIPanel()->AddCallbackToBtn("Text-Title");
    EXPECT_EQ(Top(), "UI/Panel-Start");
    EXPECT_TRUE(HostCalls().empty());

    PressStart("Button-StartGame");
    // An exact comparison: the start makes this one host call and no other.
    EXPECT_EQ(HostCalls(), (Strings{"ADShowNative"}));
    ASSERT_EQ(Top(), "UI/Panel-SceneUI");
    auto* story = dynamic_cast<SceneUIPanel*>(UISystemStatic::GetTopUIPanel());
    ASSERT_NE(story, nullptr);
    EXPECT_EQ(Key(story->CurSceneNode), "0,-1");
    EXPECT_EQ(View(), "start");
    // The start panel stays visible beneath, without input.
    EXPECT_EQ(engine::CanvasGroup::EffectiveAlpha(*StartRoot()), 1.0f);
    EXPECT_FALSE(engine::CanvasGroup::EffectiveInteractable(*StartRoot()));
}

// Before the story scene loads, its first screen is laid out as the panel system will show it,
// so its pictures can be made at the sizes it draws them.
TEST_F(StartPanelTest, TheStagedPanelsPlaceEveryPictureOfTheStartScreenWhereTheSceneEntryShowsIt) {
    PutStory(kStory);
    for (const auto& [width, height] : {std::pair{1280, 720}, std::pair{2400, 1080}, std::pair{720, 1280}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        engine::Platform::SetScreenSize(width, height);
        // Holds copies of the quads, because the staging object and its pictures are gone at the
        // end of the block below while the comparison comes later.
        std::vector<engine::QuadDraw> staged;
        {
            engine::StagedLayout staging;
            UISystemStatic::StageAhead(staging);
            for (const engine::DrawCommand& c : staging.Pictures())
                if (const auto* quad = std::get_if<engine::QuadDraw>(&c.shape)) staged.push_back(*quad);
        }
        // Nothing staged may remain, or the lookups and drawing after the entry could meet staged
        // objects instead of the real ones.
        EXPECT_EQ(engine::GameObject::Find("UIRoot"), nullptr);

        EnterStoryScene();
        engine::NullPresenter screen(width, height);
        const engine::FrameDescription shown = engine::CanvasRenderer(screen).Describe();
        std::size_t pictures = 0;
        for (const engine::DrawCommand& c : shown.commands) {
            const auto* quad = std::get_if<engine::QuadDraw>(&c.shape);
            // Quads without a texture are plain colour and have no picture to prepare, so they are
            // not compared.
            if (!quad || !quad->texture) continue;
            ++pictures;
            // The match is exact and goes one way: each picture shown must have an equal staged
            // quad, while extra staged quads are accepted.
            const bool found = std::any_of(staged.begin(), staged.end(), [&](const engine::QuadDraw& s) {
                return s == *quad;
            });
            EXPECT_TRUE(found) << quad->texture->path() << " at " << quad->dest.x << "," << quad->dest.y << " "
                               << quad->dest.width << "x" << quad->dest.height;
        }
        // Without a lower bound the loop would pass even if nothing had been drawn.
        EXPECT_GE(pictures, 3u);  // the backdrop and the two buttons
        // Takes the panels down before the next screen size, so that each round stages and enters
        // with no panel system up.
        UISystemStatic::Clear();
        Frame();
    }
}

// Going back from the opening node keeps it as the current node but leaves the history empty. A
// second start then shows the same node again without adding it, so LinkedList stays empty, unlike
// in the next test, where it holds "0,-1".
TEST_F(StartPanelTest, StartAgainAfterLeavingTheOpeningNodeOpensNothingNew) {
    PutStory(kStory);
    EnterStoryScene();
    PressStart("Button-StartGame");
    auto* story = dynamic_cast<SceneUIPanel*>(UISystemStatic::GetTopUIPanel());
    const SceneNode* opening = story->CurSceneNode;
    Press("Button-Pause");
    Press("Image-Pause/Button-BacktoStart");
    ASSERT_EQ(Top(), "UI/Panel-Start");

    PressStart("Button-StartGame");
    EXPECT_EQ(Top(), "UI/Panel-SceneUI");
    EXPECT_EQ(story->CurSceneNode, opening);
    EXPECT_TRUE(story->LinkedList.empty());
    EXPECT_EQ(View(), "start");
}

TEST_F(StartPanelTest, StartAgainAfterLeavingAnotherNodeBeginsAfresh) {
    PutStory(kStory);
    EnterStoryScene();
    PressStart("Button-StartGame");
    auto* story = dynamic_cast<SceneUIPanel*>(UISystemStatic::GetTopUIPanel());
    // Takes the second choice, index 1 with main character 1, which is the time node "1,1". The
    // panel is therefore left on a node other than the opening one.
    Press("SceneStartNode-BackgroundBlack/Button2");
    ASSERT_EQ(View(), "time");
    Press("Button-Pause");
    Press("Image-Pause/Button-BacktoStart");

    PressStart("Button-StartGame");
    EXPECT_EQ(Key(story->CurSceneNode), "0,-1");
    EXPECT_EQ(History(*story), (Strings{"0,-1"}));
    EXPECT_EQ(View(), "start");
}

TEST_F(StartPanelTest, AStoryThatCannotBeReadStopsTheEntryBeforeThePush) {
    // Gives a document with a root element but no nodes. The error is caught at the engine's
    // boundary, so the test sees it as a message and finds no panel pushed.
    PutStory("");
    EnterStoryScene();
    EXPECT_EQ(CaughtErrors(), (Strings{"InitData() is error!"}));
    EXPECT_EQ(Top(), "none");
}

TEST_F(StartPanelTest, AStoryWithoutAnOpeningNodeLeavesTheStoryPanelEmptyWithAWayBack) {
    PutStory(R"(<SceneNodeList xsi:type="SceneTimeNode" Index="1" MainCharacterNumber="1" DialogText="card" />)");
    EnterStoryScene();
    PressStart("Button-StartGame");
    // The story itself reads well, so the entry succeeds and the failure comes only when the start
    // looks up "0,-1". The story panel is already on top by then, and its pause button still leads
    // back.
    EXPECT_EQ(CaughtErrors(), (Strings{"GetSceneNode() is error! index=0||mainCharacterNumber=-1"}));
    EXPECT_EQ(Top(), "UI/Panel-SceneUI");
    EXPECT_EQ(View(), "none");
    Press("Button-Pause");
    Press("Image-Pause/Button-BacktoStart");
    EXPECT_EQ(Top(), "UI/Panel-Start");
}

// The real scenes: quitting tears the panel system down and loads the selection scene; coming
// back builds fresh panels on the story read the first time.
class StoryScenesTest : public story_test::StoryTest {
protected:
    // The base set-up has already registered the story game, so that registration is cleared
    // before the whole module registers its panels. The build list is what lets the scenes "Cat"
    // and "00-Start" be loaded by name.
    void SetUp() override {
        StoryTest::SetUp();
        // The whole module, as the program registers it, in place of the story game alone.
        Vesk::Basic::detail::ResetPanelRegistration();
        RegisterGameModule();
        engine::SceneDocuments::InstallBuildList(std::filesystem::path(VESK_SOURCE_DIR) / "assets");
    }
};

TEST_F(StoryScenesTest, QuittingAndEnteringAgainGivesFreshPanelsWithoutReadingTheStoryAgain) {
    PutStory(kStory);
    engine::SceneManager::LoadScene("Cat");
    Frame();
    ASSERT_EQ(UISystemStatic::GetTopUIPanel()->m_uiPrefabPath, "UI/Panel-Start");
    // Left on the opening node, the old story panel would open nothing on the next start.
    Vesk::Basic::Helper::FindChild<engine::Button>(engine::GameObject::Find("Panel-Start"), "Button-StartGame")->Press();
    Press("Button-Pause");
    Press("Image-Pause/Button-BacktoStart");

    // From now on the story file does not read: entering again must not need it.
    const std::filesystem::path broken = TempPath() / "broken";
    // The folder must exist first, since opening an output stream does not create missing
    // directories.
    std::filesystem::create_directories(broken / "Texts");
    std::ofstream(broken / "Texts" / "SceneNodeFile.xml") << "<SceneNodeFile><oops";
    engine::ResourcesStore::Instance().AddOverlay(broken);

    Vesk::Basic::Helper::FindChild<engine::Button>(engine::GameObject::Find("Panel-Start"), "Button-QuitGame")->Press();
    // The panel system is down as soon as the button is pressed, while the new scene is checked
    // only after the next frame.
    EXPECT_FALSE(UISystemStatic::IsInitialize());
    Frame();
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "00-Start");
    EXPECT_EQ(engine::GameObject::Find("Panel-Start"), nullptr);

    engine::SceneManager::LoadScene("Cat");
    Frame();
    ASSERT_EQ(UISystemStatic::GetTopUIPanel()->m_uiPrefabPath, "UI/Panel-Start");
    Vesk::Basic::Helper::FindChild<engine::Button>(engine::GameObject::Find("Panel-Start"), "Button-StartGame")->Press();
    auto* story = dynamic_cast<SceneUIPanel*>(UISystemStatic::GetTopUIPanel());
    ASSERT_NE(story, nullptr);
    // One entry shows a fresh panel: the old one, left on its opening node, would have kept an
    // empty history.
    EXPECT_EQ(History(*story), (Strings{"0,-1"}));
    EXPECT_EQ(View(), "start");
    // Had the second entry read the broken file, its error would show up here.
    EXPECT_TRUE(CaughtErrors().empty());
}

}  // namespace
