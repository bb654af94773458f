#pragma once
#include "framework/core/MyAction.h"

namespace Vesk::Basic {

// An event of parameterless handlers: anyone may add and remove, only the owner runs it.
// Handlers run in the order they were added; one added twice runs twice; Remove takes out
// the most recently added equal handler (for a combined value, its last contiguous run)
// and does nothing when there is none.
template <class Owner>
class HookList {
public:
    void Add(const MyAction<>& handler) { m_handlers += handler; }
    void Remove(const MyAction<>& handler) { m_handlers -= handler; }
    bool Empty() const { return m_handlers.IsNone(); }

private:
    friend Owner;

    // Runs the handlers present when the run starts; a handler that throws ends the run.
    void Run() const {
        const MyAction<> snapshot = m_handlers;
        snapshot.Invoke();
    }
    void Reset() { m_handlers = nullptr; }

    MyAction<> m_handlers;
};

}  // namespace Vesk::Basic
