#pragma once
#include <functional>
#include <vector>

#include "engine/core/TypeRegistry.h"
#include "engine/ui/ListenerList.h"

namespace engine {

// A button's click: the calls bound in its document, then the run-time listeners. Each runs
// inside the engine's error boundary; a bound call whose target is gone or lacks the method
// is logged as an error and skipped.
class ButtonClickedEvent {
public:
    ButtonClickedEvent() : m_listeners("button click") {}

    const std::vector<PersistentCall>& persistentCalls() const { return m_calls; }
    void SetPersistentCalls(std::vector<PersistentCall> calls) { m_calls = std::move(calls); }
    void AddPersistentCall(PersistentCall call) { m_calls.push_back(std::move(call)); }

    ListenerId AddListener(std::function<void()> fn) { return m_listeners.AddListener(std::move(fn)); }
    bool RemoveListener(ListenerId id) { return m_listeners.RemoveListener(id); }
    // Only the run-time listeners: the bound calls belong to the document.
    void RemoveAllListeners() { m_listeners.RemoveAllListeners(); }
    std::size_t listenerCount() const { return m_listeners.listenerCount(); }

    void Invoke() const;

private:
    std::vector<PersistentCall> m_calls;
    ListenerList<> m_listeners;
};

}  // namespace engine
