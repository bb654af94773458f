#include "engine/core/AsyncOperation.h"

#include <algorithm>

#include "engine/core/ErrorBoundary.h"

namespace engine {
namespace {
std::vector<std::shared_ptr<AsyncOperation>>& Tracked() {
    static std::vector<std::shared_ptr<AsyncOperation>> ops;
    return ops;
}
}  // namespace

void AsyncOperation::AddCompleted(std::function<void(AsyncOperation&)> callback) {
    if (!callback) return;
    if (m_done) {
        Guard("async operation completion", [&] { callback(*this); });
        return;
    }
    m_completed.push_back(std::move(callback));
}

void AsyncOperation::Finish() {
    if (m_done) return;
    m_done = true;
    m_progress = 1.0f;
    auto callbacks = std::move(m_completed);
    m_completed.clear();
    for (auto& cb : callbacks) Guard("async operation completion", [&] { cb(*this); });
}

void AsyncOperation::Track(const std::shared_ptr<AsyncOperation>& op) {
    if (op && !op->m_done) Tracked().push_back(op);
}

void AsyncOperation::PollAll() {
    // Operations tracked during this round are first polled in the next one.
    auto round = Tracked();
    for (auto& op : round) {
        if (op->m_done) continue;
        // An operation whose poll throws is finished, so nothing waits on it for ever.
        if (!Guard("async operation", [&] { op->Poll(); })) op->Finish();
    }
    auto& ops = Tracked();
    ops.erase(std::remove_if(ops.begin(), ops.end(), [](const auto& op) { return op->m_done; }), ops.end());
}

void AsyncOperation::DropAll() { Tracked().clear(); }

bool AsyncOperation::AnyTracked() { return !Tracked().empty(); }

}  // namespace engine
