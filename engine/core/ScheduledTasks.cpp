/*
 * Runs coroutine tasks on behalf of components. StartTask takes over the coroutine and runs it at
 * once to its first wait; Step then files it by that wait, and ResumeTasks collects the tasks
 * whose wait is over and steps them again. The records in m_tasks own the coroutines, while the
 * queues hold only ids, which are looked up again before use. A task ends by finishing, by an
 * error or by being stopped, and all three go through EndTask.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/EngineParts.h"

namespace engine {

// A suspended task is filed by what it waits for: a frame list, two time heaps and a poll
// list. Each frame looks only at what can be due, so a thousand tasks waiting on a long
// timer cost next to nothing. Queues hold task ids; a stopped task's entries are skipped.

TaskHandle Engine::StartTask(Component& host, Task task) {
    // Checked before the handle is released, so when this throws the Task parameter still owns the
    // coroutine and destroys it.
    if (!host.gameObject().activeInHierarchy())
        throw std::runtime_error("cannot start a task on " + host.gameObject().Path() + ": the object is inactive");
    Task::Handle h = task.Release();
    if (!h) throw std::invalid_argument("StartTask: empty task");
    auto rec = std::make_unique<TaskRecord>();
    rec->id = m_nextTaskId++;
    rec->handle = h;
    rec->host = &host;
    ++host.m_taskCount;
    // Copied before the first step, because a task that ends in that step takes its record with it
    // and r is then gone.
    const TaskHandle handle{rec->id};
    TaskRecord& r = *rec;
    m_tasks.emplace(r.id, std::move(rec));
    Step(r);
    return handle;
}

void Engine::Step(TaskRecord& r) {
    r.running = true;
    // Clears the last wait, so a finished one cannot be filed again. A wait left at None is
    // treated as one frame.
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
        // An error ends the task just as a stop request does; the task that started or stopped it
        // never sees the exception.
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
            // Stamped with the current frame, and due only in a later one: a wait filed in frame
            // 10 is ready in frame 11.
            m_frameWaits.push_back({r.id, m_clock.frame});
            break;
    }
}

void Engine::EndTask(std::uint64_t id) {
    auto it = m_tasks.find(id);
    if (it == m_tasks.end()) return;
    TaskRecord& r = *it->second;
    // A coroutine cannot be destroyed while it is running, so a task that stops itself is only
    // marked here, and Step ends it at its next suspension.
    if (r.running) {
        r.stopRequested = true;
        return;
    }
    --r.host->m_taskCount;
    // The handle is saved and the record erased before the coroutine is destroyed, so a destructor
    // that stops this same task finds no record and does nothing.
    Task::Handle h = r.handle;
    m_tasks.erase(it);
    // Unwinding the frame runs the task's destructors, which may touch the engine.
    h.destroy();
}

// Gathers all the due ids first and resumes them afterwards, so a wait filed by a task resumed
// here is not looked at before the next call.
void Engine::ResumeTasks() {
    std::vector<std::uint64_t> ready;
    const double slack = kClockSlack;
    // The earliest time is on top, so the loop can stop at the first entry that is not yet due.
    // The slack lets a wait end when the clock is a rounding error short of it.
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
        // A condition that fails inside Guard ends its task, which also drops it from the poll
        // list.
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
        // Looked up again because a task resumed earlier in this loop may have stopped this one.
        auto it = m_tasks.find(id);
        if (it != m_tasks.end()) Step(*it->second);
    }
    PruneTimeHeaps();
}

void Engine::PruneTimeHeaps() {
    // Stopped tasks leave entries behind; rebuild a heap once they outnumber the live ones.
    auto prune = [&](TimeHeap& heap) {
        // With 10 live tasks a heap is rebuilt only above 84 entries; the constant keeps small
        // heaps from being rebuilt over and over.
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
        // A missing operation or an empty condition counts as over, so such a wait cannot hold a
        // task for ever.
        case TaskWait::Kind::Operation: return !w.operation || w.operation->isDone();
        case TaskWait::Kind::Condition: return !w.condition || w.condition();
        default: return true;
    }
}

void Engine::StopTask(TaskHandle handle) { EndTask(handle.id); }

void Engine::StopTasksOf(const Component& host) {
    if (host.m_taskCount == 0) return;
    // Ids are copied out first, since EndTask erases from the map being walked. An id whose task
    // has ended in the meantime is ignored.
    std::vector<std::uint64_t> ids;
    for (const auto& [id, r] : m_tasks)
        if (r->host == &host) ids.push_back(id);
    for (std::uint64_t id : ids) EndTask(id);
}

}  // namespace engine
