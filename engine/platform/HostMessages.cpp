/*
 * Queues host messages until the frame loop takes them through PlatformInbox, which looks up the
 * current host on each call and so follows a change of bridge.
 */
#include "engine/platform/HostMessages.h"

#include <utility>

#include "engine/platform/HostBridge.h"

namespace engine {
namespace {
std::vector<HostMessage>& Queue() {
    static std::vector<HostMessage> queue;
    return queue;
}

// The frame loop's view of the current host and of this queue.
class PlatformInbox : public HostInbox {
public:
    void Tick(double unscaledNow) override { Host::Current().Tick(unscaledNow); }
    std::vector<HostMessage> TakeAll() override { return HostMessages::TakeAll(); }
    bool AnyWaiting() const override { return HostMessages::AnyWaiting(); }
    double NextDue() const override { return Host::Current().NextDue(); }
};
}  // namespace

void HostMessages::Post(HostMessage message) {
    Connect();
    Queue().push_back(std::move(message));
}

std::vector<HostMessage> HostMessages::TakeAll() {
    std::vector<HostMessage> taken;
    // Swapping empties the queue at once, so messages posted while the taken ones are handled wait
    // for the next take.
    taken.swap(Queue());
    return taken;
}

bool HostMessages::AnyWaiting() { return !Queue().empty(); }

void HostMessages::Connect() {
    // Static, since HostInbox is handed its address; connecting again passes the same one.
    static PlatformInbox inbox;
    HostInbox::Set(&inbox);
}

}  // namespace engine
