#include "engine/core/Engine.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/core/Component.h"
#include "engine/core/ErrorBoundary.h"
#include "engine/core/GameObject.h"
#include "engine/core/HostInbox.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"

namespace engine {
namespace {

Engine* g_current = nullptr;

// Clock comparisons allow for the rounding of summed frame times, so that six frames of
// 1/60 s count as the 0.1 s they are.
constexpr double kClockSlack = 1e-6;

template <class F>
void CallInto(Component& c, const char* what, F&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        CaughtErrors::Record(std::string(what) + " of " + c.gameObject().Path(), e.what());
    } catch (...) {
        CaughtErrors::Record(std::string(what) + " of " + c.gameObject().Path(), "unknown exception");
    }
}

}  // namespace

// A per-frame call list. It can change while it is being walked: removal leaves a hole, and
// what joins during a walk waits beside the list until the walk ends (it is called from the
// next frame on), so the walk reads the list through one pointer that no addition can move.
// Holes are squeezed out between walks.
struct Engine::CallList {
    explicit CallList(std::uint32_t Component::*slot) : index(slot) {}
    std::vector<Component*> items;
    std::vector<Component*> joining;  // added during a walk; positions count on from items
    std::uint32_t Component::*index;
    std::size_t holes = 0;
    bool walking = false;

    void Add(Component& c) {
        if (c.*index != UINT32_MAX) return;
        c.*index = static_cast<std::uint32_t>(items.size() + joining.size());
        (walking ? joining : items).push_back(&c);
    }
    void Remove(Component& c) {
        const std::uint32_t i = c.*index;
        if (i == UINT32_MAX) return;
        (i < items.size() ? items[i] : joining[i - items.size()]) = nullptr;
        c.*index = UINT32_MAX;
        ++holes;
    }
    // Ends a walk: the components that joined during it take their places at the end.
    void EndWalk() {
        walking = false;
        items.insert(items.end(), joining.begin(), joining.end());
        joining.clear();
        Compact();
    }
    void Compact() {
        if (holes == 0) return;
        std::size_t w = 0;
        for (Component* c : items) {
            if (!c) continue;
            c->*index = static_cast<std::uint32_t>(w);
            items[w++] = c;
        }
        items.resize(w);
        holes = 0;
    }
};

struct Engine::TaskRecord {
    std::uint64_t id = 0;
    Task::Handle handle;
    Component* host = nullptr;  // a task never outlives its host: destruction stops it
    bool running = false;
    bool stopRequested = false;
};

struct Engine::InvokeRecord {
    Ref<Component> host;
    const Component* hostAddress = nullptr;
    std::function<void()> call;
    double due = 0;
    std::uint64_t seq = 0;

    // Orders the heap of delayed calls: the soonest due on top, calls due together in the
    // order they were asked for.
    static bool DueAfter(const InvokeRecord& a, const InvokeRecord& b) {
        return a.due != b.due ? a.due > b.due : a.seq > b.seq;
    }
};

Engine::Engine()
    : m_activeScene(std::make_unique<Scene>("", -1)),
      m_persistentScene(std::make_unique<Scene>("DontDestroyOnLoad", -1)),
      m_update(std::make_unique<CallList>(&Component::m_updateIndex)),
      m_fixed(std::make_unique<CallList>(&Component::m_fixedIndex)),
      m_late(std::make_unique<CallList>(&Component::m_lateIndex)) {
    if (g_current) throw std::logic_error("an engine is already running");
    g_current = this;
    AsyncOperation::DropAll();
    if (HostInbox* inbox = HostInbox::Current()) inbox->TakeAll();
}

Engine::~Engine() {
    // Objects go with their lifecycle calls, as on quitting; tasks and delayed calls first,
    // so nothing resumes into a half-destroyed world.
    m_tearingDown = true;
    while (!m_tasks.empty()) EndTask(m_tasks.begin()->first);
    m_invokes.clear();
    DestroySceneContents(*m_activeScene);
    DestroySceneContents(*m_persistentScene);
    m_activeScene.reset();
    m_persistentScene.reset();
    AsyncOperation::DropAll();
    g_current = nullptr;
}

Engine& Engine::Current() {
    if (!g_current) throw std::logic_error("no engine is running");
    return *g_current;
}

bool Engine::Exists() { return g_current != nullptr; }

void Engine::AddSystem(FrameSystem* system) {
    if (std::find(m_systems.begin(), m_systems.end(), system) == m_systems.end()) m_systems.push_back(system);
}

void Engine::RemoveSystem(FrameSystem* system) {
    m_systems.erase(std::remove(m_systems.begin(), m_systems.end(), system), m_systems.end());
}

// ---------------------------------------------------------------------------------------
// The frame

void Engine::Tick(double seconds) {
    Clock& k = m_clock;
    // A stalled frame counts as at most maxDelta of game time, so the game does not leap ahead;
    // unscaled time counts the real time that passed.
    const double passed = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0;
    const double frame = std::min(passed, static_cast<double>(k.maxDelta));
    k.unscaledDelta = static_cast<float>(passed);
    k.delta = static_cast<float>(frame * k.timeScale);
    k.unscaledTime += passed;
    k.time += frame * k.timeScale;
    ++k.frame;

    m_keyboard.BeginFrame();
    DeliverHostMessages();
    for (FrameSystem* s : std::vector<FrameSystem*>(m_systems)) Guard("input", [&] { s->BeginFrame(); });
    RunStarts();
    RunPhysics();
    RunStarts();
    RunList<&Component::Update>(*m_update);
    RunList<&Component::LateUpdate>(*m_late);
    AsyncOperation::PollAll();
    ResumeTasks();
    RunInvokes();
    for (FrameSystem* s : std::vector<FrameSystem*>(m_systems)) Guard("frame end", [&] { s->EndUpdate(); });
    for (FrameSystem* s : std::vector<FrameSystem*>(m_systems)) Guard("drawing", [&] { s->Draw(); });
    EndOfFrame();
}

double Engine::IdleFor() const {
    const auto calls = [](const CallList& list) {
        return std::any_of(list.items.begin(), list.items.end(),
                           [](const Component* c) { return c && !c->FollowsChangesOnly(); });
    };
    if (calls(*m_update) || calls(*m_late) || calls(*m_fixed)) return 0.0;
    if (!m_startQueue.empty() || !m_frameWaits.empty() || !m_pollWaits.empty() || !m_destroyQueue.empty() ||
        !m_pendingLoads.empty() || AsyncOperation::AnyTracked())
        return 0.0;
    const HostInbox* inbox = HostInbox::Current();
    if (inbox && inbox->AnyWaiting()) return 0.0;
    constexpr double kNever = std::numeric_limits<double>::infinity();
    const auto inGameTime = [&](double until) {
        return m_clock.timeScale > 0 ? (until - m_clock.time) / m_clock.timeScale : kNever;
    };
    double idle = inbox ? inbox->NextDue() - m_clock.unscaledTime : kNever;
    if (!m_gameTimeWaits.empty()) idle = std::min(idle, inGameTime(m_gameTimeWaits.top().until));
    if (!m_unscaledWaits.empty()) idle = std::min(idle, m_unscaledWaits.top().until - m_clock.unscaledTime);
    if (!m_invokes.empty()) idle = std::min(idle, inGameTime(m_invokes.front().due));
    return std::max(idle, 0.0);
}

void Engine::DeliverHostMessages() {
    HostInbox* inbox = HostInbox::Current();
    if (!inbox) return;
    Guard("host", [&] { inbox->Tick(m_clock.unscaledTime); });
    for (const HostMessage& m : inbox->TakeAll()) DeliverMessage(m.objectName, m.methodName, m.argument);
}

void Engine::DeliverMessage(const std::string& objectName, const std::string& method, const std::string& arg) {
    GameObject* target = nullptr;
    for (Scene* s : SceneManager::LoadedScenes()) {
        for (GameObject* root : s->GetRootGameObjects()) {
            root->Visit(false, [&](GameObject& go) {
                if (go.name() == objectName) target = &go;
                return target == nullptr;
            });
            if (target) break;
        }
        if (target) break;
    }
    if (!target) {
        Log::Error("message " + method + " dropped: no active object named " + objectName);
        return;
    }
    bool delivered = false;
    std::vector<Ref<Component>> comps;
    for (const auto& c : target->components()) comps.emplace_back(c.get());
    for (const Ref<Component>& ref : comps) {
        Component* c = ref.get();
        if (!c) continue;
        CallInto(*c, "message", [&] { delivered |= TypeRegistry::CallMethod(*c, method, arg); });
    }
    if (!delivered) Log::Error("message " + method + " dropped: " + objectName + " has no method of that name");
}

void Engine::RunStarts() {
    while (!m_startQueue.empty()) {
        std::vector<Ref<Component>> batch;
        batch.swap(m_startQueue);
        for (const Ref<Component>& ref : batch) {
            Component* c = ref.get();
            if (!c || c->m_started || !c->m_live) continue;
            c->m_started = true;
            CallInto(*c, "Start", [&] { c->Start(); });
            if (ref && c->m_live) AddToFrameCalls(*c);
        }
    }
}

void Engine::RunPhysics() {
    Clock& k = m_clock;
    if (k.fixedDelta <= 0) return;
    k.physicsBacklog += static_cast<double>(k.delta);
    int steps = 0;
    while (k.physicsBacklog + kClockSlack >= k.fixedDelta) {
        if (steps == maxPhysicsStepsPerFrame) {
            k.physicsBacklog = 0;
            break;
        }
        k.inFixedStep = true;
        for (FrameSystem* s : std::vector<FrameSystem*>(m_systems)) Guard("physics", [&] { s->FixedStep(); });
        RunList<&Component::FixedUpdate>(*m_fixed);
        k.inFixedStep = false;
        k.fixedTime += k.fixedDelta;
        k.physicsBacklog -= k.fixedDelta;
        ++steps;
        RunStarts();
    }
}

template <void (Component::*Call)()>
void Engine::RunList(CallList& list) {
    list.Compact();
    list.walking = true;
    Component* const* it = list.items.data();
    Component* const* const end = it + list.items.size();
    // One guard around the whole walk keeps the per-call cost at a plain virtual call; a call
    // that throws is recorded and the walk goes on with the next component.
    while (it != end) {
        try {
            for (; it != end; ++it)
                if (Component* c = *it) (c->*Call)();
        } catch (const std::exception& e) {
            RecordFrameCallError(*it, e.what());
            ++it;
        } catch (...) {
            RecordFrameCallError(*it, "unknown exception");
            ++it;
        }
    }
    list.EndWalk();
}

void Engine::RecordFrameCallError(const Component* c, const char* message) {
    // The component may have destroyed itself before it threw.
    CaughtErrors::Record(c ? "frame call of " + c->gameObject().Path() : std::string("frame call"), message);
}

void Engine::DropFromFrameCalls(Component& c, void (Component::*call)()) {
    if (call == &Component::Update) m_update->Remove(c);
    if (call == &Component::FixedUpdate) m_fixed->Remove(c);
    if (call == &Component::LateUpdate) m_late->Remove(c);
}

void Engine::EndOfFrame() {
    RunDestroyQueue();
    LoadPendingScene();
}

void Engine::RunDestroyQueue() {
    while (!m_destroyQueue.empty()) {
        std::vector<Ref<Object>> batch;
        batch.swap(m_destroyQueue);
        for (const Ref<Object>& ref : batch)
            if (Object* o = ref.get()) DestroyNow(o);
    }
}

// ---------------------------------------------------------------------------------------
// Lifecycle

void Engine::Refresh(Component& c) {
    if (c.m_destroying) return;
    GameObject& go = c.gameObject();
    if (go.m_constructing) return;
    Ref<Component> self(&c);
    if (go.activeInHierarchy() && !c.m_awoken) {
        c.m_awoken = true;
        CallInto(c, "Awake", [&] { c.Awake(); });
        if (!self || c.m_destroying) return;
    }
    const bool want = go.activeInHierarchy() && c.m_enabled && c.m_awoken;
    if (want && !c.m_live) {
        c.m_live = true;
        Register(c);
        CallInto(c, "OnEnable", [&] { c.OnEnable(); });
    } else if (!want && c.m_live) {
        c.m_live = false;
        Unregister(c);
        CallInto(c, "OnDisable", [&] { c.OnDisable(); });
    }
    if (self && !c.gameObject().activeInHierarchy()) StopTasksOf(c);
}

void Engine::RefreshTree(GameObject& root) {
    std::vector<Ref<GameObject>> objects;
    root.Visit(true, [&](GameObject& go) {
        objects.emplace_back(&go);
        return true;
    });
    for (const Ref<GameObject>& ref : objects) {
        GameObject* go = ref.get();
        if (!go || go->m_destroying) continue;
        std::vector<Ref<Component>> comps;
        for (const auto& c : go->m_components) comps.emplace_back(c.get());
        for (const Ref<Component>& cref : comps)
            if (Component* c = cref.get()) Refresh(*c);
    }
}

void Engine::Register(Component& c) {
    // Frame calls begin after Start; until then the component waits in the start queue.
    if (!c.m_started) {
        m_startQueue.emplace_back(&c);
        return;
    }
    AddToFrameCalls(c);
}

void Engine::AddToFrameCalls(Component& c) {
    if (!c.m_noUpdate) m_update->Add(c);
    if (!c.m_noFixedUpdate) m_fixed->Add(c);
    if (!c.m_noLateUpdate) m_late->Add(c);
}

void Engine::Unregister(Component& c) {
    m_update->Remove(c);
    m_fixed->Remove(c);
    m_late->Remove(c);
}

void Engine::QueueDestroy(Object* obj) {
    if (!obj) return;
    if (auto* go = dynamic_cast<GameObject*>(obj)) {
        if (go->m_destroyQueued || go->m_destroying) return;
        go->m_destroyQueued = true;
    }
    m_destroyQueue.emplace_back(obj);
}

void Engine::DestroyNow(Object* obj) {
    if (!obj) return;
    if (auto* go = dynamic_cast<GameObject*>(obj))
        DestroyObjectNow(*go);
    else if (auto* c = dynamic_cast<Component*>(obj))
        DestroyComponentNow(*c);
}

void Engine::BeginTeardown(GameObject& root) {
    std::vector<Ref<GameObject>> objects;
    root.Visit(true, [&](GameObject& go) {
        go.m_destroying = true;
        objects.emplace_back(&go);
        return true;
    });
    std::vector<Ref<Component>> comps;
    for (const Ref<GameObject>& ref : objects)
        if (GameObject* go = ref.get())
            for (const auto& c : go->m_components) comps.emplace_back(c.get());
    for (const Ref<Component>& ref : comps) {
        Component* c = ref.get();
        if (!c || c->m_destroying) continue;
        c->m_destroying = true;
        StopTasksOf(*c);
        CancelInvokes(*c);
        if (c->m_live) {
            c->m_live = false;
            Unregister(*c);
            CallInto(*c, "OnDisable", [&] { c->OnDisable(); });
        }
    }
    for (const Ref<Component>& ref : comps) {
        Component* c = ref.get();
        if (c && c->m_awoken) CallInto(*c, "OnDestroy", [&] { c->OnDestroy(); });
    }
}

void Engine::DestroyObjectNow(GameObject& go) {
    if (go.m_destroying) return;
    Ref<GameObject> self(&go);
    BeginTeardown(go);
    if (!self) return;
    // Lifecycle calls of the subtree may have added to it or moved it; take it out as it is now.
    std::unique_ptr<GameObject> owned;
    if (Transform* p = go.m_transform.m_parent) {
        auto& kids = p->m_children;
        auto it = std::find_if(kids.begin(), kids.end(), [&](const auto& k) { return k.get() == &go; });
        owned = std::move(*it);
        kids.erase(it);
    } else if (go.m_scene) {
        owned = go.m_scene->TakeRoot(go);
    }
    // Anything that joined the subtree during teardown still gets its calls.
    go.Visit(true, [&](GameObject& o) {
        for (auto& c : o.m_components)
            if (!c->m_destroying) {
                c->m_destroying = true;
                StopTasksOf(*c);
                CancelInvokes(*c);
                Unregister(*c);
            }
        return true;
    });
}

void Engine::DestroySceneContents(Scene& scene) {
    // All roots at once: taking them out one by one would cost a search each.
    for (int round = 0; round < 4 && scene.rootCount() > 0; ++round) {
        for (GameObject* root : scene.GetRootGameObjects())
            if (!root->m_destroying) BeginTeardown(*root);
        auto& roots = scene.m_roots;
        std::vector<std::unique_ptr<GameObject>> dying;
        auto keep = std::stable_partition(roots.begin(), roots.end(), [](const auto& r) { return !r->m_destroying; });
        std::move(keep, roots.end(), std::back_inserter(dying));
        roots.erase(keep, roots.end());
        dying.clear();
    }
}

void Engine::DestroyComponentNow(Component& c) {
    if (c.m_destroying) return;
    Ref<Component> self(&c);
    c.m_destroying = true;
    StopTasksOf(c);
    CancelInvokes(c);
    if (c.m_live) {
        c.m_live = false;
        Unregister(c);
        CallInto(c, "OnDisable", [&] { c.OnDisable(); });
    }
    if (self && c.m_awoken) CallInto(c, "OnDestroy", [&] { c.OnDestroy(); });
    if (!self) return;
    auto& list = c.gameObject().m_components;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; });
    if (it != list.end()) list.erase(it);
}

void Engine::MakePersistent(GameObject& obj) {
    GameObject& root = obj.transform().root().gameObject();
    if (root.m_scene == m_persistentScene.get() || !root.m_scene) return;
    auto owned = root.m_scene->TakeRoot(root);
    m_persistentScene->AddRoot(std::move(owned), m_persistentScene->rootCount());
}

void Engine::SetActiveSceneForBuild(std::unique_ptr<Scene> scene) { m_activeScene = std::move(scene); }

// ---------------------------------------------------------------------------------------
// Tasks
//
// A suspended task is filed by what it waits for: a frame list, two time heaps and a poll
// list. Each frame looks only at what can be due, so a thousand tasks waiting on a long
// timer cost next to nothing. Queues hold task ids; a stopped task's entries are skipped.

TaskHandle Engine::StartTask(Component& host, Task task) {
    if (!host.gameObject().activeInHierarchy())
        throw std::runtime_error("cannot start a task on " + host.gameObject().Path() + ": the object is inactive");
    Task::Handle h = task.Release();
    if (!h) throw std::invalid_argument("StartTask: empty task");
    auto rec = std::make_unique<TaskRecord>();
    rec->id = m_nextTaskId++;
    rec->handle = h;
    rec->host = &host;
    ++host.m_taskCount;
    const TaskHandle handle{rec->id};
    TaskRecord& r = *rec;
    m_tasks.emplace(r.id, std::move(rec));
    Step(r);
    return handle;
}

void Engine::Step(TaskRecord& r) {
    r.running = true;
    r.handle.promise().wait = {};
    r.handle.resume();
    r.running = false;
    if (auto err = r.handle.promise().error) {
        r.handle.promise().error = nullptr;
        try {
            std::rethrow_exception(err);
        } catch (const std::exception& e) {
            CaughtErrors::Record("task step of " + r.host->gameObject().Path(), e.what());
        } catch (...) {
            CaughtErrors::Record("task step of " + r.host->gameObject().Path(), "unknown exception");
        }
        r.stopRequested = true;
    }
    if (r.handle.done() || r.stopRequested) {
        EndTask(r.id);
        return;
    }
    File(r);
}

void Engine::File(TaskRecord& r) {
    const TaskWait& w = r.handle.promise().wait;
    switch (w.kind) {
        case TaskWait::Kind::GameTime:
            m_gameTimeWaits.push({w.until, r.id});
            break;
        case TaskWait::Kind::UnscaledTime:
            m_unscaledWaits.push({w.until, r.id});
            break;
        case TaskWait::Kind::Operation:
        case TaskWait::Kind::Condition:
            m_pollWaits.push_back(r.id);
            break;
        case TaskWait::Kind::None:
        case TaskWait::Kind::Frame:
            m_frameWaits.push_back({r.id, m_clock.frame});
            break;
    }
}

void Engine::EndTask(std::uint64_t id) {
    auto it = m_tasks.find(id);
    if (it == m_tasks.end()) return;
    TaskRecord& r = *it->second;
    if (r.running) {
        r.stopRequested = true;
        return;
    }
    --r.host->m_taskCount;
    Task::Handle h = r.handle;
    m_tasks.erase(it);
    // Unwinding the frame runs the task's destructors, which may touch the engine.
    h.destroy();
}

void Engine::ResumeTasks() {
    std::vector<std::uint64_t> ready;
    const double slack = kClockSlack;
    while (!m_gameTimeWaits.empty() && m_gameTimeWaits.top().until <= m_clock.time + slack) {
        ready.push_back(m_gameTimeWaits.top().id);
        m_gameTimeWaits.pop();
    }
    while (!m_unscaledWaits.empty() && m_unscaledWaits.top().until <= m_clock.unscaledTime + slack) {
        ready.push_back(m_unscaledWaits.top().id);
        m_unscaledWaits.pop();
    }
    std::size_t keep = 0;
    for (const FrameWait& f : m_frameWaits) {
        if (f.frame < m_clock.frame)
            ready.push_back(f.id);
        else
            m_frameWaits[keep++] = f;
    }
    m_frameWaits.resize(keep);
    keep = 0;
    for (std::uint64_t id : m_pollWaits) {
        auto it = m_tasks.find(id);
        if (it == m_tasks.end()) continue;
        bool over = false;
        if (!Guard("task wait", [&] { over = WaitIsOver(it->second->handle.promise().wait); })) {
            EndTask(id);
            continue;
        }
        if (over)
            ready.push_back(id);
        else
            m_pollWaits[keep++] = id;
    }
    m_pollWaits.resize(keep);

    // Tasks resume in the order they were started.
    std::sort(ready.begin(), ready.end());
    for (std::uint64_t id : ready) {
        auto it = m_tasks.find(id);
        if (it != m_tasks.end()) Step(*it->second);
    }
    PruneTimeHeaps();
}

void Engine::PruneTimeHeaps() {
    // Stopped tasks leave entries behind; rebuild a heap once they outnumber the live ones.
    auto prune = [&](TimeHeap& heap) {
        if (heap.size() <= 2 * m_tasks.size() + 64) return;
        TimeHeap fresh;
        while (!heap.empty()) {
            if (m_tasks.count(heap.top().id)) fresh.push(heap.top());
            heap.pop();
        }
        heap = std::move(fresh);
    };
    prune(m_gameTimeWaits);
    prune(m_unscaledWaits);
}

bool Engine::WaitIsOver(const TaskWait& w) const {
    switch (w.kind) {
        case TaskWait::Kind::Operation: return !w.operation || w.operation->isDone();
        case TaskWait::Kind::Condition: return !w.condition || w.condition();
        default: return true;
    }
}

void Engine::StopTask(TaskHandle handle) { EndTask(handle.id); }

void Engine::StopTasksOf(const Component& host) {
    if (host.m_taskCount == 0) return;
    std::vector<std::uint64_t> ids;
    for (const auto& [id, r] : m_tasks)
        if (r->host == &host) ids.push_back(id);
    for (std::uint64_t id : ids) EndTask(id);
}

// ---------------------------------------------------------------------------------------
// Delayed calls

void Engine::Invoke(Component& host, std::function<void()> call, float seconds) {
    InvokeRecord r;
    r.host = &host;
    r.hostAddress = &host;
    r.call = std::move(call);
    r.due = m_clock.time + seconds;
    r.seq = m_nextInvokeSeq++;
    m_invokes.push_back(std::move(r));
    std::push_heap(m_invokes.begin(), m_invokes.end(), InvokeRecord::DueAfter);
    ++host.m_invokeCount;
}

void Engine::CancelInvokes(Component& host) {
    if (host.m_invokeCount == 0) return;
    m_invokes.erase(std::remove_if(m_invokes.begin(), m_invokes.end(),
                                   [&](const InvokeRecord& r) { return r.hostAddress == &host; }),
                    m_invokes.end());
    std::make_heap(m_invokes.begin(), m_invokes.end(), InvokeRecord::DueAfter);
    // Calls already taken off the heap this frame, and not run yet, are cancelled too.
    for (InvokeRecord& r : m_dueInvokes)
        if (r.hostAddress == &host) r = InvokeRecord{};
    host.m_invokeCount = 0;
}

bool Engine::IsInvoking(const Component& host) const { return host.m_invokeCount > 0; }

void Engine::RunInvokes() {
    // Taken off the heap in the order they are due; calls they ask for wait at least a frame.
    std::vector<InvokeRecord>& due = m_dueInvokes;
    due.clear();
    while (!m_invokes.empty() && m_invokes.front().due <= m_clock.time + kClockSlack) {
        std::pop_heap(m_invokes.begin(), m_invokes.end(), InvokeRecord::DueAfter);
        due.push_back(std::move(m_invokes.back()));
        m_invokes.pop_back();
    }
    // By index and by moving each call out: a call may cancel others in the list, or ask for
    // new ones (which go on the heap, not here).
    for (std::size_t i = 0; i < due.size(); ++i) {
        Component* c = due[i].host.get();
        if (!c) continue;
        std::function<void()> call = std::move(due[i].call);
        due[i] = InvokeRecord{};
        --c->m_invokeCount;
        CallInto(*c, "delayed call", [&] { call(); });
    }
    due.clear();
}

// ---------------------------------------------------------------------------------------
// Scenes

void Engine::RequestSceneLoad(std::size_t entry, std::shared_ptr<SceneLoadOperation> op) {
    m_pendingLoads.push_back({entry, std::move(op)});
}

std::uint64_t Engine::AddSceneLoaded(std::function<void(Scene&)> handler) {
    const std::uint64_t id = m_nextSceneLoadedId++;
    m_sceneLoaded.emplace_back(id, std::move(handler));
    return id;
}

void Engine::RemoveSceneLoaded(std::uint64_t id) {
    m_sceneLoaded.erase(std::remove_if(m_sceneLoaded.begin(), m_sceneLoaded.end(),
                                       [&](const auto& p) { return p.first == id; }),
                        m_sceneLoaded.end());
}

void Engine::LoadPendingScene() {
    while (!m_pendingLoads.empty()) {
        PendingLoad load = std::move(m_pendingLoads.front());
        m_pendingLoads.erase(m_pendingLoads.begin());
        ++m_scenesLoaded;
        const SceneEntry& entry = SceneManager::BuildList().at(load.entry);

        DestroySceneContents(*m_activeScene);
        // What the old scene's OnDestroy calls queued for destruction goes with it.
        RunDestroyQueue();
        m_activeScene = std::make_unique<Scene>(entry.name, static_cast<int>(load.entry));
        {
            ConstructionBatch batch;
            Guard("scene " + entry.name, [&] {
                if (entry.build) entry.build(*m_activeScene);
            });
        }
        if (load.op) load.op->Finish();
        auto handlers = m_sceneLoaded;
        for (auto& handler : handlers) Guard("scene loaded", [&] { handler.second(*m_activeScene); });
    }
}

}  // namespace engine

namespace engine {

ConstructionBatch::ConstructionBatch() { ++Engine::Current().m_constructionDepth; }

ConstructionBatch::~ConstructionBatch() {
    Engine& e = Engine::Current();
    if (--e.m_constructionDepth > 0) return;
    std::vector<Ref<GameObject>> made;
    made.swap(e.m_constructed);
    // Wake each subtree once, from its topmost new object.
    std::vector<Ref<GameObject>> tops;
    for (const Ref<GameObject>& ref : made) {
        GameObject* go = ref.get();
        if (!go) continue;
        const Transform* p = go->transform().parent();
        if (!p || !p->gameObject().m_constructing) tops.push_back(ref);
    }
    for (const Ref<GameObject>& ref : made)
        if (GameObject* go = ref.get()) go->m_constructing = false;
    for (const Ref<GameObject>& ref : tops)
        if (GameObject* go = ref.get(); go && !go->m_destroying) e.RefreshTree(*go);
}

}  // namespace engine
