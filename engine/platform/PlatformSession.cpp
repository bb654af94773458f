#include "engine/platform/PlatformSession.h"

namespace engine::platform_session {

// The desktop's window is all the program has around it.
void Started() {}
void Ended(int) {}

}  // namespace engine::platform_session
