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

// Where the frame loop takes the host activity's messages from at the start of each frame.
// The platform layer keeps the host and the queue, and sets itself here the first time a host
// is set or a message posted; until then there is no host, and nothing comes.
class HostInbox {
public:
    virtual ~HostInbox() = default;
    // The host's own work for the frame, which may post messages; `unscaledNow` is the
    // unscaled time since start.
    virtual void Tick(double unscaledNow) = 0;
    // Every waiting message, oldest first; none wait afterwards.
    virtual std::vector<HostMessage> TakeAll() = 0;
    virtual bool AnyWaiting() const = 0;
    // The unscaled time at which Tick will next have something to do; none is infinity.
    virtual double NextDue() const = 0;

    // The inbox in use; null while there is none.
    static HostInbox* Current();
    static void Set(HostInbox* inbox);
};

}  // namespace engine
