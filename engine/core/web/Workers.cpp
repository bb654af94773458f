// The browser program has one thread (no shared memory, so any host and any iframe can serve
// it): work off the frame runs as slices of the main loop.
#include "engine/core/Workers.h"

namespace engine::workers {

bool Threaded() { return false; }

}  // namespace engine::workers
