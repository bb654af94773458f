/*
 * Holds the one bridge the process uses and makes bridges by name. It starts as NoHost and Set
 * never leaves it null, so Current can dereference it without a check.
 */
#include "engine/platform/HostBridge.h"

#include <limits>
#include <stdexcept>

#include "engine/platform/HostMessages.h"
#include "engine/platform/NoHost.h"
#include "engine/platform/RecordingHost.h"
#include "engine/platform/SimulatedHost.h"

namespace engine {
namespace {
std::unique_ptr<HostBridge>& CurrentBridge() {
    static std::unique_ptr<HostBridge> bridge = std::make_unique<NoHost>();
    return bridge;
}
}  // namespace

double HostBridge::NextDue() const { return std::numeric_limits<double>::infinity(); }

HostBridge::~HostBridge() = default;

HostBridge& Host::Current() { return *CurrentBridge(); }

void Host::Set(std::unique_ptr<HostBridge> bridge) {
    // The assignment destroys the previous bridge, so a reference kept from Current must not be
    // used after this.
    CurrentBridge() = bridge ? std::move(bridge) : std::make_unique<NoHost>();
    // Connecting here lets the frame loop tick the new host before any message has been posted.
    HostMessages::Connect();
}

std::unique_ptr<HostBridge> MakeHost(std::string_view name) {
    if (name == "none") return std::make_unique<NoHost>();
    if (name == "recording") return std::make_unique<RecordingHost>();
    if (name == "simulated") return std::make_unique<SimulatedHost>();
    throw std::invalid_argument("unknown host \"" + std::string(name) + "\"; valid hosts: none, recording, simulated");
}

}  // namespace engine
