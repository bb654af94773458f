#pragma once
#include <vector>

#include "engine/core/HostInbox.h"

namespace engine {

// Messages wait here until the engine takes them at the start of the next frame and hands
// them to their objects. Main thread only: the stand-in hosts post from their Tick.
class HostMessages {
public:
    static void Post(HostMessage message);
    // Every waiting message, oldest first; the queue is empty afterwards.
    static std::vector<HostMessage> TakeAll();
    static bool AnyWaiting();
    // Has the frame loop take its messages from here and tick the current host (see
    // HostInbox). Posting and setting a host do it, so nothing else needs to.
    static void Connect();
};

}  // namespace engine
