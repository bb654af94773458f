/*
 * Gathers the subsystems' kind registrations behind one call: five go through a function for their
 * whole group, while Light and AudioSource each register a single kind themselves.
 */
#include "engine/player/EngineKinds.h"

#include "engine/anim/AnimKinds.h"
#include "engine/audio/AudioSource.h"
#include "engine/mesh/MeshKinds.h"
#include "engine/navigation/NavigationKinds.h"
#include "engine/physics/PhysicsKinds.h"
#include "engine/render/3d/Light.h"
#include "engine/ui/UIKinds.h"

namespace engine {

void RegisterEngineKinds() {
    RegisterUIKinds();
    RegisterAnimKinds();
    RegisterMeshKinds();
    Light::RegisterKind();
    RegisterPhysicsKinds();
    RegisterNavigationKinds();
    AudioSource::RegisterKind();
}

}  // namespace engine
