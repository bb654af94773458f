#pragma once

namespace engine {

// Registers the collider kinds and the character controller with the type registry.
void RegisterPhysicsKinds();

}  // namespace engine
