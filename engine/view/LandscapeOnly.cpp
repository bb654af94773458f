/*
 * Counts the enabled instances, so landscape mode stays on until the last is disabled.
 */
#include "engine/view/LandscapeOnly.h"

#include "engine/platform/Platform.h"

namespace engine {

void LandscapeOnly::OnEnable() { Platform::SetLandscapeOnly(++s_live > 0); }

void LandscapeOnly::OnDisable() { Platform::SetLandscapeOnly(--s_live > 0); }

}  // namespace engine
