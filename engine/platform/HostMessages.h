#pragma once
#include <string>
#include <vector>

namespace engine {

// A message from the host activity to a scene object: call `methodName` with `argument` on
// the active object named `objectName`.
struct HostMessage {
    std::string objectName;
    std::string methodName;
    std::string argument;
    bool operator==(const HostMessage&) const = default;
};

// Messages wait here until the engine takes them at the start of the next frame and hands
// them to their objects. Main thread only: the stand-in hosts post from their Tick.
class HostMessages {
public:
    static void Post(HostMessage message);
    // Every waiting message, oldest first; the queue is empty afterwards.
    static std::vector<HostMessage> TakeAll();
    static bool AnyWaiting();
};

}  // namespace engine
