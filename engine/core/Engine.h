#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <queue>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Keyboard.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Task.h"

namespace engine {

class Component;
class GameObject;

// A layer above the core (input, drawing, audio) that takes part in every frame.
class FrameSystem {
public:
    virtual ~FrameSystem() = default;
    virtual void BeginFrame() {}  // after host messages: input
    virtual void FixedStep() {}   // at the start of each physics step: physics
    virtual void EndUpdate() {}   // after the per-frame calls, tasks and delayed calls
    virtual void Draw() {}
};

// The frame loop and everything that lives in it. One engine is current at a time; the
// static accessors (Time, SceneManager, GameObject::Create, ...) act on it. The host ticks
// it: the window player with the measured frame time, tests and headless runs with a fixed one.
//
// One frame: keys, host messages and input -> Start -> physics steps -> Start -> Update ->
// LateUpdate -> async operations polled, tasks resumed, delayed calls -> drawing ->
// end of frame (destruction, then a requested scene load).
class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static bool Exists();

    void Tick(double seconds);

    void AddSystem(FrameSystem* system);
    void RemoveSystem(FrameSystem* system);
    const std::vector<FrameSystem*>& systems() const { return m_systems; }

    // Bound on physics steps per frame; time beyond it is dropped, so a slow frame cannot
    // snowball into ever more steps.
    int maxPhysicsStepsPerFrame = 8;

    // --- services used by the core's own classes -------------------------------------------
    Scene& activeScene() { return *m_activeScene; }
    Scene& persistentScene() { return *m_persistentScene; }
    void SetActiveSceneForBuild(std::unique_ptr<Scene> scene);

    // Reconciles a component's lifecycle state with its object's activity and its enabled
    // flag, making the due calls (Awake, OnEnable, OnDisable) in that order.
    void Refresh(Component& c);
    // Runs Refresh over a subtree in hierarchy order, after an activation change.
    void RefreshTree(GameObject& root);
    // A component whose class does not override a frame call leaves that call's list.
    void DropFromFrameCalls(Component& c, void (Component::*call)());
    void QueueDestroy(Object* obj);
    void DestroyNow(Object* obj);
    void MakePersistent(GameObject& obj);

    TaskHandle StartTask(Component& host, Task task);
    void StopTask(TaskHandle handle);
    void StopTasksOf(const Component& host);

    void Invoke(Component& host, std::function<void()> call, float seconds);
    void CancelInvokes(Component& host);
    bool IsInvoking(const Component& host) const;

    void RequestSceneLoad(std::size_t entry, std::shared_ptr<SceneLoadOperation> op);
    std::uint64_t AddSceneLoaded(std::function<void(Scene&)> handler);
    void RemoveSceneLoaded(std::uint64_t id);

    // Delivers a message to the first active object of that name: every registered method of
    // that name on its components. Unknown objects or methods are logged and dropped.
    void DeliverMessage(const std::string& objectName, const std::string& method, const std::string& arg);

    // How long, in seconds of real time, the engine will have nothing to do if no input comes:
    // 0 while anything runs every frame (a per-frame or physics call of a component that does
    // not only follow changes, see Component::FollowsChangesOnly; a component to start, a
    // task waiting a frame or an operation, a message, a destruction or a scene load to come),
    // else the time to the next timed wait, delayed call or host event (game time counted at
    // the time scale); infinity when nothing waits at all. Drawing aside, which its own system
    // knows of.
    double IdleFor() const;
    // Scenes loaded so far. A load happens at the end of a frame, after its drawing, so the frame
    // that shows the new scene is the next one.
    std::uint64_t scenesLoaded() const { return m_scenesLoaded; }

    struct Clock {
        float delta = 0, unscaledDelta = 0, fixedDelta = 0.02f, timeScale = 1, maxDelta = 1.0f / 3.0f;
        double time = 0, unscaledTime = 0, fixedTime = 0;
        long long frame = 0;
        bool inFixedStep = false;
        double physicsBacklog = 0;
    };
    Clock& clock() { return m_clock; }
    Keyboard& keyboard() { return m_keyboard; }

private:
    struct TaskRecord;
    struct InvokeRecord;
    struct CallList;

    void DeliverHostMessages();
    void RunStarts();
    void RunPhysics();
    template <void (Component::*Call)()>
    void RunList(CallList& list);
    void RecordFrameCallError(const Component* c, const char* message);
    void AddToFrameCalls(Component& c);
    void ResumeTasks();
    void Step(TaskRecord& r);
    void File(TaskRecord& r);
    void EndTask(std::uint64_t id);
    void PruneTimeHeaps();
    void RunInvokes();
    void EndOfFrame();
    void RunDestroyQueue();
    void LoadPendingScene();
    bool WaitIsOver(const TaskWait& w) const;
    void Register(Component& c);
    void Unregister(Component& c);
    void DestroyComponentNow(Component& c);
    void DestroySceneContents(Scene& scene);
    void DestroyObjectNow(GameObject& go);
    void BeginTeardown(GameObject& go);

    Clock m_clock;
    Keyboard m_keyboard;
    std::unique_ptr<Scene> m_activeScene;
    std::unique_ptr<Scene> m_persistentScene;
    std::vector<FrameSystem*> m_systems;

    std::unique_ptr<CallList> m_update, m_fixed, m_late;
    std::vector<Ref<Component>> m_startQueue;
    std::vector<Ref<Object>> m_destroyQueue;

    struct TimedWait {
        double until;
        std::uint64_t id;
        bool operator>(const TimedWait& o) const { return until != o.until ? until > o.until : id > o.id; }
    };
    using TimeHeap = std::priority_queue<TimedWait, std::vector<TimedWait>, std::greater<TimedWait>>;
    struct FrameWait {
        std::uint64_t id;
        long long frame;
    };
    std::map<std::uint64_t, std::unique_ptr<TaskRecord>> m_tasks;
    std::uint64_t m_nextTaskId = 1;
    TimeHeap m_gameTimeWaits, m_unscaledWaits;
    std::vector<FrameWait> m_frameWaits;
    std::vector<std::uint64_t> m_pollWaits;
    std::vector<InvokeRecord> m_invokes;  // a heap, the soonest due on top
    std::vector<InvokeRecord> m_dueInvokes;  // taken off the heap, being run this frame
    std::uint64_t m_nextInvokeSeq = 1;

    struct PendingLoad {
        std::size_t entry;
        std::shared_ptr<SceneLoadOperation> op;
    };
    std::vector<PendingLoad> m_pendingLoads;
    std::uint64_t m_scenesLoaded = 0;
    std::vector<std::pair<std::uint64_t, std::function<void(Scene&)>>> m_sceneLoaded;
    std::uint64_t m_nextSceneLoadedId = 1;
    bool m_tearingDown = false;

    friend class ConstructionBatch;
    friend class GameObject;
    int m_constructionDepth = 0;
    std::vector<Ref<GameObject>> m_constructed;
};

// While one lives, objects made on the current engine wait for their lifecycle calls; when
// the last one goes, they are woken in the order they were made (hierarchy order for a
// document), so every field is set and every reference bound before the first Awake.
class ConstructionBatch {
public:
    ConstructionBatch();
    ~ConstructionBatch();
    ConstructionBatch(const ConstructionBatch&) = delete;
    ConstructionBatch& operator=(const ConstructionBatch&) = delete;
};

}  // namespace engine
