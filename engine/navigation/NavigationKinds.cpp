/*
 * Calls RegisterKind on the surface class, then on the agent class.
 */
#include "engine/navigation/NavigationKinds.h"

#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshSurface.h"

namespace engine {

void RegisterNavigationKinds() {
    NavMeshSurface::RegisterKind();
    NavMeshAgent::RegisterKind();
}

}  // namespace engine
