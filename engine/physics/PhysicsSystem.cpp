/*
 * Forwards each fixed step to the same sync that ray queries use.
 */
#include "engine/physics/PhysicsSystem.h"

#include "engine/physics/Physics.h"

namespace engine {

void PhysicsSystem::FixedStep() { Physics::SyncTransforms(); }

}  // namespace engine
