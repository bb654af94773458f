/*
 * Checks how the selection scene's buttons lead into the games, and what is reported when
 * something they rely on is gone. The tests start in a loaded 00-Start with the recording host's
 * calls cleared, press a button, and compare the calls and the active scene. A requested scene
 * load takes effect in the next Frame, so the active scene means something different before and
 * after it.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/ErrorBoundary.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/story/ExtraInfoModule.h"
#include "game/story/GameStart.h"
#include "game/story/SelectionSceneFixture.h"

using engine::CaughtErrors;
using engine::HostCall;
using engine::SceneManager;
using selection_test::SelectionSceneTest;

namespace {

class GameStartTest : public SelectionSceneTest {
protected:
    void SetUp() override {
        SelectionSceneTest::SetUp();
        Load("00-Start");
        // Drops whatever loading the scene asked of the host, so tests can compare the complete
        // list of calls.
        m_host->clearCalls();
    }
};

TEST_F(GameStartTest, EachGameButtonAsksForANativeAdThenLoadsItsGame) {
    struct Case {
        const char* button;
        const char* scene;
    } cases[] = {{"Button-Cat", "Cat"}, {"Button-Haylow", "Haylow"}};
    for (const Case& c : cases) {
        Press(c.button);
        // Compares the whole list, so a second request or any other host call fails too. This is
        // why each pass ends by reloading the scene and clearing the calls.
        EXPECT_EQ(m_host->calls(), (std::vector<HostCall>{{"ADShowNative", std::nullopt}})) << c.button;
        EXPECT_EQ(SceneManager::GetActiveScene().name(), "00-Start") << "the load waits for the end of the frame";
        Frame();
        EXPECT_EQ(SceneManager::GetActiveScene().name(), c.scene);
        Load("00-Start");
        m_host->clearCalls();
    }
    EXPECT_EQ(CaughtErrors::Count(), 0u);
}

TEST_F(GameStartTest, TheSelectionSceneIsBuildIndexZeroAndItsButtonsStillWorkAfterAGameAndBack) {
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 0);
    ToGameAndBack();
    m_host->clearCalls();
    Press("Button-Cat");
    Frame();
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Cat");
    EXPECT_EQ(m_host->calls().size(), 1u);
}

TEST_F(GameStartTest, ThePrivacyButtonWithoutALiveModuleIsAnErrorSayingSo) {
    // Destroyed at once, not at the end of the frame, so the instance is already gone when the
    // button is pressed.
    engine::Object::DestroyImmediate(&ExtraInfoModule::Instance()->gameObject());
    Press("Button-ExtraInfo");
    const auto errors = CaughtErrors::Since(0);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message, "ShowExtraInfoPanel(): no live ExtraInfoModule");
}

TEST_F(GameStartTest, WithoutTheAdRelayTheGameIsNotEntered) {
    engine::Object::DestroyImmediate(&AdEmpty::Instance()->gameObject());
    auto* start = engine::GameObject::Find("GameStart")->GetComponent<GameStart>();
    // A direct call has no error boundary around it, so the exception arrives here. The inner
    // block checks the message and throws again, because the macro itself sees only the type.
    EXPECT_THROW(
        {
            try {
                start->LoadCatScene();
            } catch (const std::logic_error& e) {
                EXPECT_STREQ(e.what(), "LoadCatScene(): no AdEmpty to ask for the native ad");
                throw;
            }
        },
        std::logic_error);
    // A load that had been requested in spite of the error would take effect in this frame.
    Frame();
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "00-Start");
}

// Only the shipped build list: the games that are not written yet are not in it.
class GameStartUnlistedTest : public GameStartTest {
protected:
    // Leaves Haylow out of the games the fixture is given, while its button is still in the scene.
    std::vector<std::string> Games() const override { return {"Cat"}; }
};

TEST_F(GameStartUnlistedTest, AGameMissingFromTheBuildListRaisesTheEnginesErrorNamingItAndTheScreenStays) {
    if (SceneManager::BuildIndexOf("Haylow") >= 0) GTEST_SKIP() << "\"Haylow\" is in the shipped build list now";
    Press("Button-Haylow");
    const auto errors = CaughtErrors::Since(0);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].message.find("\"Haylow\""), std::string::npos) << errors[0].message;
    // The ad is requested before the load is tried, so the request is on record even though the
    // game cannot be entered.
    EXPECT_EQ(m_host->calls(), (std::vector<HostCall>{{"ADShowNative", std::nullopt}}));
    Frame();
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "00-Start");
    EXPECT_NE(engine::GameObject::Find("Button-Cat"), nullptr);
}

}  // namespace
