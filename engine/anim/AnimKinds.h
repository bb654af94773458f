#pragma once

namespace engine {

// Registers the animation component kinds (Animator) with their fields and methods. Calling it
// again re-registers them.
void RegisterAnimKinds();

}  // namespace engine
