#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/ErrorBoundary.h"

namespace engine {

using ListenerId = std::uint64_t;

// Run-time handlers of a UI event. Invoke runs them in the order they were added, each inside
// the engine's error boundary, so a throwing handler ends only itself. Adding or removing
// during Invoke takes effect from the next Invoke: this one runs the list as it was.
template <class... Args>
class ListenerList {
public:
    explicit ListenerList(std::string where) : m_where(std::move(where)) {}

    ListenerId AddListener(std::function<void(Args...)> fn) {
        const ListenerId id = m_nextId++;
        m_entries.push_back({id, std::move(fn)});
        return id;
    }
    // False when no listener has that id.
    bool RemoveListener(ListenerId id) {
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            if (it->id == id) {
                m_entries.erase(it);
                return true;
            }
        return false;
    }
    void RemoveAllListeners() { m_entries.clear(); }
    std::size_t listenerCount() const { return m_entries.size(); }

    void Invoke(Args... args) const {
        const auto snapshot = m_entries;
        for (const auto& e : snapshot)
            if (e.fn) Guard(m_where, [&] { e.fn(args...); });
    }

private:
    struct Entry {
        ListenerId id;
        std::function<void(Args...)> fn;
    };
    std::string m_where;
    std::vector<Entry> m_entries;
    ListenerId m_nextId = 1;
};

}  // namespace engine
