#pragma once

namespace engine {

// Registers the mesh component kinds (MeshFilter, MeshRenderer) with their fields. Calling it
// again re-registers them.
void RegisterMeshKinds();

}  // namespace engine
