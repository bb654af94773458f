/*
 * Puts the collider kinds into the type registry through their own RegisterKind. Collider goes
 * first, ahead of MeshCollider, whose registration names it as base.
 */
#include "engine/physics/PhysicsKinds.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"

namespace engine {

void RegisterPhysicsKinds() {
    Collider::RegisterKind();
    BoxCollider::RegisterKind();
    SphereCollider::RegisterKind();
    CapsuleCollider::RegisterKind();
    MeshCollider::RegisterKind();
    CharacterController::RegisterKind();
}

}  // namespace engine
