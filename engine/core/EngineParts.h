#pragma once
// What the engine's own files share: the per-frame call lists, the records of tasks and
// delayed calls, the clock's slack, and the boundary around a call into a component. Only the
// files that implement Engine include it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/ErrorBoundary.h"
#include "engine/core/GameObject.h"

namespace engine {

// Clock comparisons allow for the rounding of summed frame times, so that six frames of
// 1/60 s count as the 0.1 s they are.
constexpr double kClockSlack = 1e-6;

// Calls into a component; whatever it throws is recorded against its object and goes no further.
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

}  // namespace engine
