/*
 * Lets work use its own threads, so BandsFor may split large SVGs into parallel bands.
 */
#include "engine/core/Workers.h"

namespace engine::workers {

bool Threaded() { return true; }

}  // namespace engine::workers
