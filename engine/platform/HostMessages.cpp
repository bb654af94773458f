/*
 * Keeps host messages in one process-wide queue in posting order.
 */
#include "engine/platform/HostMessages.h"

#include <utility>

namespace engine {
namespace {
std::vector<HostMessage>& Queue() {
    static std::vector<HostMessage> queue;
    return queue;
}
}  // namespace

void HostMessages::Post(HostMessage message) { Queue().push_back(std::move(message)); }

std::vector<HostMessage> HostMessages::TakeAll() {
    std::vector<HostMessage> taken;
    // Swapping empties the queue before any message is handled, so one posted during handling
    // waits for the next TakeAll.
    taken.swap(Queue());
    return taken;
}

bool HostMessages::AnyWaiting() { return !Queue().empty(); }

}  // namespace engine
