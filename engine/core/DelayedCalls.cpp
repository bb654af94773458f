#include "engine/core/Engine.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "engine/core/EngineParts.h"

namespace engine {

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

}  // namespace engine
