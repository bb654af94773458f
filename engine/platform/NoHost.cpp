/*
 * Each override throws instead of returning a made-up answer; Tick and NextDue keep the base
 * versions, which do nothing and report infinity.
 */
#include "engine/platform/NoHost.h"

#include <stdexcept>

namespace engine {

void NoHost::Call(const std::string& method) {
    throw std::runtime_error("no host activity: cannot call " + method);
}

void NoHost::Call(const std::string& method, const std::string& arg) {
    (void)arg;
    throw std::runtime_error("no host activity: cannot call " + method);
}

bool NoHost::GetBool(const std::string& field) {
    throw std::runtime_error("no host activity: cannot read " + field);
}

}  // namespace engine
