#pragma once
#include <stdexcept>
#include <string>

namespace engine {

// The error for a failed SDL call: what we tried, then SDL's own reason.
std::runtime_error SdlError(const std::string& what);

}  // namespace engine
