/*
 * Pins down the order in which components receive their lifecycle calls. Probe components append
 * each call to one shared event list, tests change objects or run frames, and Take() hands over
 * what was logged since the last take. Hooks on a Probe let a test act from inside a call, which
 * is where changes to the set of running components matter. Weak references show when an object is
 * really gone.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "support/EngineFixture.h"

using engine::Component;
using engine::GameObject;
using engine::Ref;

namespace {

// Shared by all probes, so it keeps the order of calls across different components, not just
// within one.
std::vector<std::string> g_events;

// Records every lifecycle call as "<tag>.<call>".
class Probe : public Component {
public:
    // The tag tells probes apart in the shared list; a test with a single probe can leave it at
    // the default.
    explicit Probe(std::string tag = "p") : m_tag(std::move(tag)) {}
    std::function<void()> onUpdate;
    std::function<void()> onAwake;
    std::function<void()> onStart;

protected:
    void Awake() override {
        Log("Awake");
        if (onAwake) onAwake();
    }
    void OnEnable() override { Log("OnEnable"); }
    void Start() override {
        Log("Start");
        if (onStart) onStart();
    }
    void Update() override {
        Log("Update");
        // The hook runs after the log entry, so the call is on record even when the hook throws,
        // and whatever the hook causes is listed behind it.
        if (onUpdate) onUpdate();
    }
    void OnDisable() override { Log("OnDisable"); }
    void OnDestroy() override { Log("OnDestroy"); }

private:
    void Log(const char* what) { g_events.push_back(m_tag + "." + what); }
    std::string m_tag;
};

class Plain : public Component {};

class LifecycleTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_events.clear();
    }
    // Returns the events and leaves the list empty, so each expectation covers only what happened
    // since the previous Take().
    std::vector<std::string> Take() { return std::exchange(g_events, {}); }
};

using Events = std::vector<std::string>;

// Awake and OnEnable run inside AddComponent, per component. Start waits for the frame, and every
// pending Start comes before the first Update: b.Start precedes a.Update.
TEST_F(LifecycleTest, ActiveObjectAwakesAtOnceAndStartsBeforeItsFirstUpdate) {
    GameObject* go = GameObject::Create("A");
    go->AddComponent<Probe>("a");
    go->AddComponent<Probe>("b");
    EXPECT_EQ(Take(), (Events{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
    Frame();
    EXPECT_EQ(Take(), (Events{"a.Start", "b.Start", "a.Update", "b.Update"}));
    Frame();
    EXPECT_EQ(Take(), (Events{"a.Update", "b.Update"}));
}

// The parent's probe is added last yet reported first, so the order comes from the hierarchy and
// not from creation. The walk goes depth first: the grandchild comes before the sibling.
TEST_F(LifecycleTest, InactiveObjectAwakesOnItsFirstActivationInHierarchyOrder) {
    GameObject* parent = GameObject::Create("Parent");
    parent->SetActive(false);
    GameObject* child = GameObject::Create("Child", &parent->transform());
    GameObject* grandchild = GameObject::Create("Grandchild", &child->transform());
    GameObject* sibling = GameObject::Create("Sibling", &parent->transform());
    child->AddComponent<Probe>("child");
    grandchild->AddComponent<Probe>("grand");
    sibling->AddComponent<Probe>("sibling");
    parent->AddComponent<Probe>("parent");
    // The child's own flag stays on; only the inactive parent keeps it out of the active
    // hierarchy.
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    Frame();
    EXPECT_TRUE(Take().empty());

    parent->SetActive(true);
    EXPECT_EQ(Take(), (Events{"parent.Awake", "parent.OnEnable", "child.Awake", "child.OnEnable", "grand.Awake",
                              "grand.OnEnable", "sibling.Awake", "sibling.OnEnable"}));
    parent->SetActive(false);
    EXPECT_EQ(Take(), (Events{"parent.OnDisable", "child.OnDisable", "grand.OnDisable", "sibling.OnDisable"}));
    parent->SetActive(true);  // Awake only once
    EXPECT_EQ(Take(), (Events{"parent.OnEnable", "child.OnEnable", "grand.OnEnable", "sibling.OnEnable"}));
}

// The new component wakes within the creating Update, but its Start and first Update belong to the
// next frame. There its Start precedes even the Update of the older component.
TEST_F(LifecycleTest, ComponentMadeDuringUpdateStartsOnTheNextFrameNotInsideTheCreatingCall) {
    GameObject* go = GameObject::Create("Spawner");
    auto* spawner = go->AddComponent<Probe>("s");
    Frame();
    spawner->onUpdate = [&] {
        spawner->onUpdate = nullptr;
        go->AddComponent<Probe>("late");
    };
    Take();
    Frame();
    EXPECT_EQ(Take(), (Events{"s.Update", "late.Awake", "late.OnEnable"}));
    Frame();
    EXPECT_EQ(Take(), (Events{"late.Start", "s.Update", "late.Update"}));
}

TEST_F(LifecycleTest, ChangesDuringTheUpdateWalkStopCallsAtOnceAndAddThemFromTheNextFrame) {
    GameObject* go = GameObject::Create("A");
    Probe* p[5];
    for (int i = 0; i < 5; ++i) p[i] = go->AddComponent<Probe>(std::string(1, static_cast<char>('a' + i)));
    Frame();
    // d and e have already had their Start in the frame above, so enabling them later logs
    // OnEnable without another Start.
    p[3]->SetEnabled(false);
    p[4]->SetEnabled(false);
    Take();

    // a stops c, which has not had its turn, and brings back d and e; b stops e again.
    p[0]->onUpdate = [&] {
        p[2]->SetEnabled(false);
        p[3]->SetEnabled(true);
        p[4]->SetEnabled(true);
    };
    p[1]->onUpdate = [&] { p[4]->SetEnabled(false); };
    Frame();
    // c loses the turn it had not yet had. d and e are enabled but get no Update in this frame,
    // and e is off again before the next one.
    EXPECT_EQ(Take(), (Events{"a.Update", "c.OnDisable", "d.OnEnable", "e.OnEnable", "b.Update", "e.OnDisable"}));

    // d joined at the end and can be stopped there; c, back, queues up behind it.
    p[0]->onUpdate = [&] { p[3]->SetEnabled(false); };
    p[1]->onUpdate = nullptr;
    p[2]->SetEnabled(true);
    Frame();
    // c.OnEnable comes from the call before the frame. The running order is now a, b, d, c; a
    // stops d before its turn, which leaves a, b, c.
    EXPECT_EQ(Take(), (Events{"c.OnEnable", "a.Update", "d.OnDisable", "b.Update", "c.Update"}));
    p[0]->onUpdate = nullptr;
    p[3]->SetEnabled(true);
    p[4]->SetEnabled(true);
    Take();
    Frame();
    // Components brought back join at the end in the order they were enabled: c first, then d,
    // then e.
    EXPECT_EQ(Take(), (Events{"a.Update", "b.Update", "c.Update", "d.Update", "e.Update"}));
}

// A disabled component on an active object still awakes, but OnEnable and Start wait until it is
// enabled. Start then runs in the next frame, just before the first Update.
TEST_F(LifecycleTest, DisabledComponentGetsNoUpdateAndAwakeStillRuns) {
    GameObject* go = GameObject::Create("A");
    go->SetActive(false);
    auto* p = go->AddComponent<Probe>("a");
    p->SetEnabled(false);
    go->SetActive(true);
    EXPECT_EQ(Take(), (Events{"a.Awake"}));
    Frame();
    EXPECT_TRUE(Take().empty());
    p->SetEnabled(true);
    Frame();
    EXPECT_EQ(Take(), (Events{"a.OnEnable", "a.Start", "a.Update"}));
    p->SetEnabled(false);
    Frame();
    EXPECT_EQ(Take(), (Events{"a.OnDisable"}));
    EXPECT_FALSE(p->isActiveAndEnabled());
}

TEST_F(LifecycleTest, DestroyTakesEffectAtTheEndOfTheFrame) {
    GameObject* go = GameObject::Create("Doomed");
    GameObject* child = GameObject::Create("Child", &go->transform());
    go->AddComponent<Probe>("a");
    child->AddComponent<Probe>("c");
    Ref<GameObject> ref(go);
    Ref<GameObject> childRef(child);
    Frame();
    Take();

    engine::Object::Destroy(go);
    EXPECT_TRUE(ref);  // still there until the frame ends
    Frame();
    // A doomed object still gets its Update in this frame. Afterwards the whole subtree is
    // disabled, parent first, before any part of it receives OnDestroy.
    EXPECT_EQ(Take(), (Events{"a.Update", "c.Update", "a.OnDisable", "c.OnDisable", "a.OnDestroy", "c.OnDestroy"}));
    EXPECT_FALSE(ref);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().rootCount(), 0u);
}

TEST_F(LifecycleTest, WeakReferencesReadNoneAfterDestructionEvenWhenTheSlotIsReused) {
    GameObject* go = GameObject::Create("Old");
    auto* comp = go->AddComponent<Plain>();
    Ref<GameObject> objRef(go);
    Ref<Plain> compRef(comp);
    engine::Object::DestroyImmediate(go);
    EXPECT_FALSE(objRef);
    EXPECT_FALSE(compRef);
    // New objects of the same shape may take over the freed place. The old references must still
    // read null and not pick up the newcomer.
    for (int i = 0; i < 4; ++i) GameObject::Create("New")->AddComponent<Plain>();
    EXPECT_EQ(objRef.get(), nullptr);
    EXPECT_EQ(compRef.get(), nullptr);
}

TEST_F(LifecycleTest, DestroyingOneComponentLeavesTheObject) {
    GameObject* go = GameObject::Create("A");
    auto* p = go->AddComponent<Probe>("a");
    go->AddComponent<Plain>();
    Frame();
    Take();
    engine::Object::Destroy(p);
    // Destroy only schedules the removal, so the component can still be found until the frame
    // ends.
    EXPECT_NE(go->GetComponent<Probe>(), nullptr);
    Frame();
    EXPECT_EQ(Take(), (Events{"a.Update", "a.OnDisable", "a.OnDestroy"}));
    EXPECT_EQ(go->GetComponent<Probe>(), nullptr);
    EXPECT_NE(go->GetComponent<Plain>(), nullptr);
}

TEST_F(LifecycleTest, AnExceptionEndsOnlyThatCallAndIsCounted) {
    GameObject* go = GameObject::Create("A");
    auto* bad = go->AddComponent<Probe>("bad");
    go->AddComponent<Probe>("good");
    bad->onUpdate = [] { throw std::runtime_error("boom in update"); };
    Frame();
    Frame();
    Events e = Take();
    // Both probes sit on one object, so this shows that a throwing Update does not cost its
    // neighbour a turn.
    EXPECT_EQ(std::count(e.begin(), e.end(), "good.Update"), 2);
    // Two frames give two errors: the failing component is called again after its first throw. The
    // assertion also guards the indexing below.
    ASSERT_EQ(engine::CaughtErrors::Count(), 2u);
    EXPECT_EQ(engine::CaughtErrors::Since(0)[0].message, "boom in update");
    EXPECT_NE(engine::CaughtErrors::Since(0)[0].where.find("A"), std::string::npos);
}

// Error counting must not depend on logging: the count rises to 1 while the capture stays empty.
TEST_F(LifecycleTest, AnExceptionIsRecordedEvenWithTheLogSwitchedOff) {
    engine::LogCapture capture;
    engine::Log::SetEnabled(false);
    auto* p = GameObject::Create("A")->AddComponent<Probe>();
    p->onStart = [] { throw std::runtime_error("start failed"); };
    Frame();
    EXPECT_EQ(engine::CaughtErrors::Count(), 1u);
    EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(LifecycleTest, DeactivatingInsideAwakeSkipsOnEnable) {
    GameObject* go = GameObject::Create("A");
    go->SetActive(false);
    auto* p = go->AddComponent<Probe>("a");
    // Awake switches its own object off, so the activation in progress must look at the state
    // again before it calls OnEnable.
    p->onAwake = [&] { go->SetActive(false); };
    go->SetActive(true);
    EXPECT_EQ(Take(), (Events{"a.Awake"}));
    EXPECT_FALSE(p->isActiveAndEnabled());
}

TEST_F(LifecycleTest, ReparentingUnderAnInactiveParentDisables) {
    GameObject* hidden = GameObject::Create("Hidden");
    hidden->SetActive(false);
    GameObject* go = GameObject::Create("A");
    go->AddComponent<Probe>("a");
    Take();
    // No frame runs after this call, so OnDisable has to come from the reparenting itself.
    go->transform().SetParent(&hidden->transform());
    EXPECT_FALSE(go->activeInHierarchy());
    EXPECT_EQ(Take(), (Events{"a.OnDisable"}));
}

}  // namespace
