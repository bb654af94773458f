/*
 * Runs one frame of the engine and works out how long the next may wait. Tick moves the clock
 * first, because later steps measure against it, then takes input and messages, Start calls,
 * physics, frame calls, tasks and delayed calls, and draws before it destroys queued objects and
 * loads a pending scene. Game code called on the way may add, disable or destroy components, so
 * queues are swapped out before they are walked and weak references are checked before use.
 * IdleFor reads the same lists and queues between frames.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/AsyncOperation.h"
#include "engine/core/EngineParts.h"
#include "engine/core/HostInbox.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

void Engine::Tick(double seconds) {
    Clock& k = m_clock;
    // A stalled frame counts as at most maxDelta of game time, so the game does not leap ahead;
    // unscaled time counts the real time that passed.
    const double passed = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0;
    // With maxDelta 0.1 and timeScale 0.5, a stall of 2 s adds 0.05 s to time and 2 s to
    // unscaledTime. A negative, zero or non-finite argument adds nothing to either, but the frame
    // still runs.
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
        // Dividing by the scale turns game time into real time: 1 s left at timeScale 0.5 is a
        // wait of 2 s. At scale 0 game time stands still, so nothing comes due.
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
            // The first active match in hierarchy order is the target, even when a later object of
            // the same name is the one with the method.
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
    // A handler may destroy components of its own object, so the walk goes over weak references
    // taken before the first call.
    std::vector<Ref<Component>> comps;
    for (const auto& c : target->components()) comps.emplace_back(c.get());
    for (const Ref<Component>& ref : comps) {
        Component* c = ref.get();
        if (!c) continue;
        // Delivered once a component has the method, even when the call then throws: its error
        // is caught and recorded, and the message did not miss its receiver.
        const ComponentKind* kind = TypeRegistry::Instance().KindOf(*c);
        if (!kind || !kind->FindMethod(method)) continue;
        delivered = true;
        CallInto(*c, "message", [&] { TypeRegistry::CallMethod(*c, method, arg); });
    }
    if (!delivered) Log::Error("message " + method + " dropped: " + objectName + " has no method of that name");
}

void Engine::RunStarts() {
    // A Start may enable further components, which join m_startQueue; the swap keeps them out of
    // the batch being walked, and the loop comes back for them.
    while (!m_startQueue.empty()) {
        std::vector<Ref<Component>> batch;
        batch.swap(m_startQueue);
        for (const Ref<Component>& ref : batch) {
            Component* c = ref.get();
            // A component disabled and enabled again before its Start is queued twice, and
            // m_started makes the second entry a no-op. One that is not live is dropped here;
            // Register queues it again when it is next enabled.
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
    // With fixedDelta 0.02, a delta of 0.05 gives two steps and leaves 0.01 for the next frame.
    while (k.physicsBacklog + kClockSlack >= k.fixedDelta) {
        if (steps == maxPhysicsStepsPerFrame) {
            // At the step limit the rest of the backlog is dropped, so slow physics makes fixed
            // time lag instead of piling up steps.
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
            // The slot is read only when its turn comes, so a component removed earlier in the
            // walk has left null and is skipped.
            for (; it != end; ++it)
                if (Component* c = *it) (c->*Call)();
        } catch (const std::exception& e) {
            RecordFrameCallError(*it, e.what());
            // Without this step the outer loop would call the component that threw again and
            // again.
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
        // An OnDestroy may queue more objects, which the outer loop takes in the same frame. One
        // that already went with its parent reads as null.
        batch.swap(m_destroyQueue);
        for (const Ref<Object>& ref : batch)
            if (Object* o = ref.get()) DestroyNow(o);
    }
}

}  // namespace engine
