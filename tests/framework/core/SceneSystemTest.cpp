/*
 * Drives scene loads through SceneSystem and compares the names it reports with the scene that the
 * engine really runs, frame by frame. The fixture registers three scenes and starts in "Start";
 * listeners then record progress values together with the scene active at that moment. Tests
 * follow either the direct load or the way through the loading scene, including a missing panel
 * and an unknown target. The listener table of EventSystem<int> is static and outlives a test, so
 * it is cleared at both ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/ErrorBoundary.h"
#include "engine/core/Scene.h"
#include "framework/UIFixture.h"
#include "framework/core/EventSystem.h"
#include "framework/core/GameManager.h"
#include "framework/core/PATHCONST.h"
#include "framework/core/SceneSystem.h"
#include "framework/ui/UISystemStatic.h"

using Vesk::Basic::CEventType;
using Vesk::Basic::EventSystem;
using Vesk::Basic::MyAction;
using Vesk::Basic::PATHCONST;
using Vesk::Basic::SceneSystem;
using Vesk::Basic::UIPaneLLayerType;
using Vesk::Basic::UISystemStatic;

namespace {

class SceneSystemTest : public framework_test::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        EventSystem<int>::Clear();
        engine::SceneManager::SetBuildList({
            {"Start", [](engine::Scene&) {}},
            {PATHCONST::PATH_SCENE_LOAD, [](engine::Scene&) {}},
            {"Target", [](engine::Scene&) {}, 3},  // reads 0.3, 0.6, then 0.9
        });
        // A requested load takes effect at the end of a frame, so one frame runs here to make
        // "Start" active before the test body begins.
        engine::SceneManager::LoadScene("Start");
        Frame();
    }
    void TearDown() override {
        // The progress listener captures this fixture, so it must be gone before the fixture is
        // destroyed.
        EventSystem<int>::Clear();
        UITest::TearDown();
    }
    // Initialises the panel system with a loading panel.
    void WithLoadingPanel() const {
        PutPanel(PATHCONST::PATH_PANEL_LOAD);
        Vesk::Basic::PanelRegistration::Add<framework_test::RecordingPanel>(
            Vesk::Basic::BindUIPanelAttribute(UIPaneLLayerType::TOP, PATHCONST::PATH_PANEL_LOAD));
        UISystemStatic::Initialize();
    }
    void ListenToProgress() {
        EventSystem<int>::AddEvent(CEventType::LOADING_PROGRESS, MyAction<int>([this](int v) {
                                       m_progress.push_back(v);
                                       // The scene is sampled together with the value, so equal
                                       // indexes in the two vectors belong to the same
                                       // publication.
                                       m_sceneAtPublication.push_back(engine::SceneManager::GetActiveScene().name());
                                   }));
    }
    static std::string Active() { return engine::SceneManager::GetActiveScene().name(); }
    static std::string Cur() { return SceneSystem::CurSceneName().value_or("<none>"); }
    static std::string Next() { return SceneSystem::NextSceneName().value_or("<none>"); }

    std::vector<int> m_progress;
    std::vector<std::string> m_sceneAtPublication;
    int m_finished = 0;
    MyAction<> Finished() {
        // Counts instead of setting a flag, so a callback that ran twice would be noticed.
        return MyAction<>([this] { ++m_finished; });
    }
};

TEST_F(SceneSystemTest, LoadSceneRunsTheCallbackRightAfterTheRequest) {
    EXPECT_EQ(Cur(), "<none>");
    SceneSystem::LoadScene("Target", Finished());
    // The bookkeeping and the callback are done within the call, before the engine has changed
    // scenes.
    EXPECT_EQ(Cur(), "Target");
    EXPECT_EQ(Next(), "<none>");
    EXPECT_EQ(m_finished, 1);
    EXPECT_EQ(Active(), "Start");  // the load happens at the end of the frame
    Frame();
    EXPECT_EQ(Active(), "Target");
    EXPECT_EQ(&SceneSystem::GetCurScene(), &engine::SceneManager::GetActiveScene());
    EXPECT_EQ(m_finished, 1);
}

TEST_F(SceneSystemTest, LoadingThroughTheLoadingScenePublishesProgressUpToAHundredTwice) {
    WithLoadingPanel();
    ListenToProgress();
    SceneSystem::LoadSceneAsyncOnLoad("Target", Finished());
    EXPECT_EQ(UISystemStatic::GetTopUIPanel()->m_uiPrefabPath, PATHCONST::PATH_PANEL_LOAD);
    // Both names are set during the call, while the loading scene itself becomes active only with
    // the next frame.
    EXPECT_EQ(Cur(), PATHCONST::PATH_SCENE_LOAD);
    EXPECT_EQ(Next(), "Target");
    Frame();
    EXPECT_EQ(Active(), PATHCONST::PATH_SCENE_LOAD);

    int frames = 1;
    // The bound turns a load that never finishes into a failed assertion below instead of a hang;
    // 43 frames are enough, as the next test counts.
    while (m_finished == 0 && frames < 200) {
        EXPECT_EQ(Cur(), PATHCONST::PATH_SCENE_LOAD);
        Frame();
        ++frames;
    }
    ASSERT_EQ(m_finished, 1);
    EXPECT_EQ(Cur(), "Target");
    EXPECT_EQ(Next(), "<none>");

    // The first reading is made inside the call, where the engine's load has read its first share.
    std::vector<int> expected{30, 60};
    // 0.3 and 0.6 are published as 30 and 60, then the value counts up by one per step: 40 steps
    // from 61 to 100, and 43 values with the repeated 100.
    for (int v = 61; v <= 100; ++v) expected.push_back(v);
    expected.push_back(100);
    EXPECT_EQ(m_progress, expected);
    EXPECT_EQ(m_sceneAtPublication.back(), PATHCONST::PATH_SCENE_LOAD);  // not active at the second 100
    Frame();
    EXPECT_EQ(Active(), "Target");
    EXPECT_EQ(m_finished, 1);
}

TEST_F(SceneSystemTest, ALoadWithoutSubscribersGoesTheSameWay) {
    WithLoadingPanel();
    SceneSystem::LoadSceneAsyncOnLoad("Target", Finished());
    Frames(42);  // one more reading, forty counting steps, the second 100: one frame short
    EXPECT_EQ(m_finished, 0);
    // The callback has a step of its own after the second 100, which makes this frame 43.
    Frame();
    EXPECT_EQ(m_finished, 1);
    Frame();
    EXPECT_EQ(Active(), "Target");
}

TEST_F(SceneSystemTest, WithoutALoadingPanelNothingHappens) {
    UISystemStatic::Initialize();  // no panel bound to the loading panel path
    EXPECT_THROW(
        {
            try {
                SceneSystem::LoadSceneAsyncOnLoad("Target", Finished());
            } catch (const std::runtime_error& e) {
                // The text is checked inside, then the exception is thrown on so that EXPECT_THROW
                // still sees its type.
                EXPECT_STREQ(e.what(), "ShowUIPanel() is error! uiPanth=UI/Panel-Load");
                throw;
            }
        },
        std::runtime_error);
    // Three frames would bring out a load that was queued before the exception; the names must be
    // unset as well.
    Frames(3);
    EXPECT_EQ(Active(), "Start");
    EXPECT_EQ(Cur(), "<none>");
    EXPECT_EQ(Next(), "<none>");
}

TEST_F(SceneSystemTest, AnUnknownTargetEndsTheLoadingTaskInItsFirstStep) {
    WithLoadingPanel();
    ListenToProgress();
    const std::size_t errorsBefore = engine::CaughtErrors::Count();
    SceneSystem::LoadSceneAsyncOnLoad("Nowhere", Finished());
    // The task's first step runs inside the call, and its failure is caught and recorded there
    // instead of reaching the caller.
    EXPECT_EQ(engine::CaughtErrors::Count(), errorsBefore + 1);
    const auto errors = engine::CaughtErrors::Since(errorsBefore);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].message.find("Nowhere"), std::string::npos) << errors[0].message;
    Frames(120);
    EXPECT_TRUE(m_progress.empty());
    EXPECT_EQ(m_finished, 0);
    // The task ended before it could clear the next name, but the loading scene had already been
    // requested and so becomes active.
    EXPECT_EQ(Next(), "Nowhere");
    EXPECT_EQ(Active(), PATHCONST::PATH_SCENE_LOAD);
}

}  // namespace
