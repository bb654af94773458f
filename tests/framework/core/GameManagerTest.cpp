/*
 * Checks how GameManager is created, started, paused and kept across scene loads, and how it
 * builds the registered managers and drives them through hook lists. Two fake managers and the
 * Note handlers append words to one shared list, g_calls, and most tests compare that list after
 * running a frame. Start-up happens in the first frame after creation, so handlers meant for it
 * are added before that frame. Errors thrown during a frame do not reach the test body; they are
 * read back from the engine's record of caught errors.
 */
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/FrameworkFixture.h"
#include "engine/core/ErrorBoundary.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Task.h"
#include "engine/platform/AppBackground.h"
#include "framework/core/GameManager.h"
#include "framework/core/ManagerBase.h"
#include "framework/core/ManagerRegistration.h"

using Vesk::Basic::GameManager;
using Vesk::Basic::ManagerBase;
using Vesk::Basic::ManagerRegistration;
using Vesk::Basic::MyAction;

namespace fwtest {

// Global because the fake managers are built by the framework and cannot be handed a list. SetUp
// empties it, and tests clear it again before the part they measure.
std::vector<std::string> g_calls;

// The constructor is private and ManagerRegistration is a friend, so tests get an instance through
// registration and start-up only. Each hook leaves one distinct word, which makes order and
// repetition visible in g_calls.
class AudioManager : public ManagerBase {
    friend class Vesk::Basic::ManagerRegistration;
    AudioManager() = default;

protected:
    void UpdateData() override { g_calls.push_back("audio.update"); }
    void InitData() override { g_calls.push_back("audio.init"); }
    void ClearData() override { g_calls.push_back("audio.clear"); }
};

class SaveManager : public ManagerBase {
    friend class Vesk::Basic::ManagerRegistration;
    SaveManager() = default;

protected:
    void UpdateData() override { g_calls.push_back("save.update"); }
    void InitData() override { g_calls.push_back("save.init"); }
    void ClearData() override { g_calls.push_back("save.clear"); }
};

// A valid manager class that no test adds to ManagerRegistration, so GetManager can be asked for
// something that was not built.
class Unregistered : public ManagerBase {
protected:
    void UpdateData() override {}
    void InitData() override {}
    void ClearData() override {}
};

}  // namespace fwtest

namespace {

using fwtest::g_calls;

class GameManagerTest : public framework_test::FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        g_calls.clear();
    }
    // The tag is captured by value because the handler runs in a later frame, when the caller's
    // string may be gone.
    static MyAction<> Note(const std::string& tag) {
        return MyAction<>([tag] { g_calls.push_back(tag); });
    }
    // Adds the component directly instead of going through Instance(), so the object is a
    // GameManager without being the singleton.
    static engine::GameObject* PlaceGameManager(const std::string& name) {
        engine::GameObject* go = engine::GameObject::Create(name);
        go->AddComponent<GameManager>();
        return go;
    }
    // Since(0) returns the whole record. With no errors the result is an empty string, so a
    // comparison fails readably instead of calling back() on an empty list.
    static std::string LastCaughtError() {
        const auto errors = engine::CaughtErrors::Since(0);
        return errors.empty() ? std::string() : errors.back().message;
    }
};

TEST_F(GameManagerTest, InstanceIsCreatedOnceOnAPersistentObject) {
    // Asked before Instance(), because that call creates the object.
    EXPECT_FALSE(GameManager::IsAlive());
    GameManager* gm = GameManager::Instance();
    ASSERT_NE(gm, nullptr);
    EXPECT_TRUE(GameManager::IsAlive());
    EXPECT_EQ(gm->gameObject().name(), "GameManager");
    EXPECT_EQ(GameManager::Instance(), gm);
    EXPECT_EQ(gm->gameObject().scene(), &Eng().persistentScene());
}

TEST_F(GameManagerTest, InstanceDestroysStrayGameManagers) {
    // Held as Ref, which turns false once the object is destroyed; a raw pointer could not show
    // that after the frame.
    engine::Ref<engine::GameObject> first = PlaceGameManager("Stray1");
    engine::Ref<engine::GameObject> second = PlaceGameManager("Stray2");
    GameManager* gm = GameManager::Instance();
    EXPECT_NE(&gm->gameObject(), first.get());
    EXPECT_NE(&gm->gameObject(), second.get());
    Frame();
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    EXPECT_EQ(GameManager::Instance(), gm);
    EXPECT_EQ(engine::GameObject::FindObjectsOfType<GameManager>(), std::vector<GameManager*>{gm});
}

TEST_F(GameManagerTest, StartUpSwitchesTheLogOffAndRunsOnInitOnce) {
    GameManager* gm = GameManager::Instance();
    gm->OnInit.Add(Note("init"));
    EXPECT_TRUE(engine::Log::Enabled());
    Frame();
    EXPECT_FALSE(engine::Log::Enabled());
    EXPECT_EQ(g_calls, std::vector<std::string>{"init"});
    gm->OnInit.Add(Note("late"));  // after start-up: never runs
    Frames(3);
    EXPECT_EQ(g_calls, std::vector<std::string>{"init"});
}

TEST_F(GameManagerTest, AnObjectStartingBesideTheInstanceDestroysItselfAndDoesNothingElse) {
    GameManager* gm = StartedGameManager();
    // Start-up has already switched the log off. Switching it on again exposes a second start-up,
    // which would turn it off once more.
    engine::Log::SetEnabled(true);
    engine::GameObject* placed = engine::GameObject::Create("Other");
    placed->AddComponent<GameManager>()->OnInit.Add(Note("other.init"));
    engine::Ref<engine::GameObject> other = placed;
    Frame();
    EXPECT_FALSE(other);
    EXPECT_TRUE(engine::Log::Enabled());
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(GameManager::Instance(), gm);
}

TEST_F(GameManagerTest, APlacedObjectStartingWithoutInstanceRunsTheStartUpWithoutBecomingIt) {
    // Instance() is not called anywhere in this test, since it would create the singleton whose
    // absence is checked below.
    GameManager* component = engine::GameObject::Create("Placed")->AddComponent<GameManager>();
    component->OnInit.Add(Note("placed.init"));
    Frame();
    EXPECT_EQ(g_calls, std::vector<std::string>{"placed.init"});
    EXPECT_FALSE(engine::Log::Enabled());
    EXPECT_FALSE(GameManager::IsAlive());
    EXPECT_THROW(component->GetManager<fwtest::AudioManager>(), std::runtime_error);  // registry exists, empty
}

TEST_F(GameManagerTest, ManagersAreBuiltInTableOrderAndDrivenByTheHooks) {
    ManagerRegistration::Add<fwtest::AudioManager>();
    ManagerRegistration::Add<fwtest::SaveManager>();
    ManagerRegistration::Add<fwtest::AudioManager>();  // listed twice: made once
    GameManager* gm = GameManager::Instance();
    gm->OnInit.Add(Note("early.init"));
    Frame();
    // early.init comes first because its handler was in OnInit before start-up built the managers.
    // Their init words follow in registration order, and the first updates come in the same frame.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"early.init", "audio.init", "save.init", "audio.update", "save.update"}));
    EXPECT_NE(gm->GetManager<fwtest::AudioManager>(), nullptr);
    EXPECT_NE(gm->GetManager<fwtest::SaveManager>(), nullptr);

    g_calls.clear();
    // Clearing also stops the updates: the next frame adds no update words, and they return only
    // after ResumeGame(). The managers themselves stay, as the same two report again.
    gm->Clear();
    Frame();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"audio.clear", "save.clear"}));
    g_calls.clear();
    gm->ResumeGame();
    Frame();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"audio.update", "save.update"}));
}

TEST_F(GameManagerTest, GetManagerFailsBeforeStartUpAndForUnregisteredClasses) {
    ManagerRegistration::Add<fwtest::AudioManager>();
    GameManager* gm = GameManager::Instance();
    // Frame 0 asks before start-up and frame 1 after it; both must give the same message.
    for (int frame = 0; frame < 2; ++frame) {
        try {
            gm->GetManager<fwtest::Unregistered>();
            ADD_FAILURE() << "no error on frame " << frame;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "GetManager() is error!");
        }
        Frame();
    }
    // AudioManager is built by now, yet asking for its base class does not find it: a derived
    // manager does not answer for ManagerBase.
    EXPECT_THROW(gm->GetManager<ManagerBase>(), std::runtime_error);
}

TEST_F(GameManagerTest, ASecondConstructionOfAManagerClassFails) {
    // The placed object's start-up builds the manager, whose hooks go to a fresh instance;
    // that instance's own start-up then tries to build the class a second time.
    ManagerRegistration::Add<fwtest::AudioManager>();
    PlaceGameManager("Placed");
    Frame();
    ASSERT_TRUE(GameManager::IsAlive());
    GameManager* gm = GameManager::Instance();
    // The exception thrown by this start-up ends inside the frame, so the message is looked up
    // afterwards. The instance is left without the manager, and GetManager on it throws.
    Frame();
    EXPECT_EQ(LastCaughtError(), "fwtest::AudioManager new() is error!");
    EXPECT_THROW(gm->GetManager<fwtest::AudioManager>(), std::runtime_error);
    g_calls.clear();
    Frame();
    EXPECT_EQ(g_calls, std::vector<std::string>{"audio.update"});  // the first object only
}

TEST_F(GameManagerTest, HookListsAddRemoveAndStopAtAFailingHandler) {
    GameManager* gm = StartedGameManager();
    // Kept in a variable so that the same action can be added twice and then named in Remove().
    const MyAction<> a = Note("a");
    gm->OnUpdate.Add(a);
    gm->OnUpdate.Add(Note("b"));
    gm->OnUpdate.Add(a);
    // The list is a, b, a at this point. Removing the latest a leaves a, b; removing the earliest
    // would leave b, a, which the check below would catch.
    gm->OnUpdate.Remove(a);               // the latest a
    gm->OnUpdate.Remove(Note("never"));   // not there: nothing
    Frame();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a", "b"}));

    g_calls.clear();
    // The list becomes a, b, the throwing handler, c. The exception ends the run of the list, so a
    // and b are noted and c is not.
    gm->OnUpdate.Add(MyAction<>([] { throw std::runtime_error("hook failed"); }));
    gm->OnUpdate.Add(Note("c"));
    Frame();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(LastCaughtError(), "hook failed");
}

TEST_F(GameManagerTest, OnlyHooksToRunKeepTheFramesComing) {
    GameManager* gm = StartedGameManager();
    Frames(3, 0.05);
    // Infinity means that nothing asks for another frame, and 0.0 that one is wanted at once.
    // Pausing brings infinity back although the handler is still in the list.
    EXPECT_EQ(engine::Engine::Current().IdleFor(), std::numeric_limits<double>::infinity());
    gm->OnUpdate.Add(Note("a"));
    EXPECT_EQ(engine::Engine::Current().IdleFor(), 0.0);
    gm->PauseGame();
    EXPECT_EQ(engine::Engine::Current().IdleFor(), std::numeric_limits<double>::infinity());
}

// Leaving the page pauses the game; coming back resumes only a game the player left running.
TEST_F(GameManagerTest, TheBackgroundPausesAndComesBackToWhatWasLeft) {
    GameManager* gm = StartedGameManager();
    gm->OnUpdate.Add(Note("update"));
    for (const bool pausedByTheGame : {false, true}) {
        SCOPED_TRACE(pausedByTheGame ? "paused by the game" : "running");
        // The state is set explicitly on each pass, so the second does not depend on how the first
        // ended.
        if (pausedByTheGame) gm->PauseGame();
        else gm->ResumeGame();
        g_calls.clear();
        engine::AppBackground::Set(true);
        Frame();
        EXPECT_TRUE(gm->IsPaused());
        EXPECT_EQ(g_calls, std::vector<std::string>{});
        engine::AppBackground::Set(false);
        Frame();
        // In the first pass the game was running, so it resumes and the single frame notes one
        // update. In the second the game's own pause outlasts the return to the foreground and the
        // list stays empty.
        EXPECT_EQ(gm->IsPaused(), pausedByTheGame);
        EXPECT_EQ(g_calls, pausedByTheGame ? std::vector<std::string>{} : std::vector<std::string>{"update"});
    }
}

TEST_F(GameManagerTest, AGameStartedInTheBackgroundWaitsForTheForeground) {
    // Set before the manager exists, so it has to start out paused. Returning to the foreground
    // then resumes it at once: no frame runs between Set(false) and the check.
    engine::AppBackground::Set(true);
    GameManager* gm = StartedGameManager();
    EXPECT_TRUE(gm->IsPaused());
    engine::AppBackground::Set(false);
    EXPECT_FALSE(gm->IsPaused());
}

// Adds one and then waits for the next frame, so each resumption counts exactly once. The loop has
// no end, and it writes through the caller's pointer, which must stay valid while the task can
// still be resumed.
engine::Task CountFrames(int* counter) {
    for (;;) {
        ++*counter;
        co_await engine::NextFrame{};
    }
}

TEST_F(GameManagerTest, SceneLoadsKeepTheInstanceItsHooksAndItsTasks) {
    engine::SceneManager::SetBuildList({{"First", [](engine::Scene&) {}}, {"Second", [](engine::Scene&) {}}});
    engine::SceneManager::LoadScene("First");
    Frame();
    GameManager* gm = StartedGameManager();
    int taskSteps = 0;
    gm->StartTask(CountFrames(&taskSteps));
    gm->OnUpdate.Add(Note("update"));
    engine::SceneManager::LoadScene("Second");
    Frame();
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Second");
    g_calls.clear();
    // Compared with a starting value because the count already holds the steps made around the
    // scene load. One frame must add exactly one: none would mean that the load ended the task,
    // two that it runs twice.
    const int before = taskSteps;
    Frame();
    EXPECT_EQ(GameManager::Instance(), gm);
    EXPECT_EQ(g_calls, std::vector<std::string>{"update"});
    EXPECT_EQ(taskSteps, before + 1);
}

}  // namespace
