#pragma once
#include <memory>
#include <unordered_map>

#include "framework/core/CEventType.h"
#include "framework/core/MyAction.h"

namespace Vesk::Basic {

// Class-wide publish and subscribe by event kind. EventSystem<> carries no payload,
// EventSystem<T>, EventSystem<T1, T2> and EventSystem<T1, T2, T3> carry one to three
// values. Every combination of payload types is a bus of its own with its own table, so
// EventSystem<int> and EventSystem<float> never see each other's events.
template <class... Args>
class EventSystem {
public:
    using Handler = MyAction<Args...>;

    // Appends the handler to the kind's list; added twice, it runs twice per publication.
    // The first AddEvent of a kind files even a none handler.
    static void AddEvent(CEventType type, const Handler& action) {
        auto& table = Table();
        auto it = table.find(type);
        if (it == table.end()) {
            table.emplace(type, action);
            return;
        }
        it->second = Handler::Combine(it->second, action);
    }

    // Takes out the most recently added occurrence; the kind stays filed, holding none when
    // no handler is left.
    static void RemoveEvent(CEventType type, const Handler& action) {
        auto& table = Table();
        auto it = table.find(type);
        if (it == table.end()) return;
        it->second = Handler::Remove(it->second, action);
    }

    // Runs the kind's handlers in subscription order. The list that runs is the one present
    // when the publication starts: handlers added or removed meanwhile count from the next.
    static void CallEvent(CEventType type, Args... args) {
        auto& table = Table();
        auto it = table.find(type);
        if (it == table.end() || it->second.IsNone()) return;
        const Handler snapshot = it->second;
        snapshot.Invoke(args...);
    }

    // Drops every subscription with the table. A bus used afterwards starts a fresh table,
    // as on its first use: Clear means "forget the subscribers", not "switch the bus off",
    // so code that subscribes after a clear keeps working.
    static void Clear() { m_eventDic.reset(); }

private:
    using Table_t = std::unordered_map<CEventType, Handler>;

    static Table_t& Table() {
        if (!m_eventDic) {
            m_eventDic = std::make_unique<Table_t>();
            m_eventDic->reserve(10);
        }
        return *m_eventDic;
    }

    static inline std::unique_ptr<Table_t> m_eventDic;
};

}  // namespace Vesk::Basic
