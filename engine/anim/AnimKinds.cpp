/*
 * Forwards to Animator::RegisterKind, which lists the registered properties and methods.
 */
#include "engine/anim/AnimKinds.h"

#include "engine/anim/Animator.h"

namespace engine {

void RegisterAnimKinds() { Animator::RegisterKind(); }

}  // namespace engine
