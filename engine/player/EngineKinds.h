#pragma once

namespace engine {

// Registers every component kind the engine brings (UI, animation, meshes, lights, physics,
// navigation, audio), so that the player and the assets check read documents alike.
void RegisterEngineKinds();

}  // namespace engine
