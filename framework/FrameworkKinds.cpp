#include "framework/FrameworkKinds.h"

#include "framework/ui/CameraAdaptive.h"

namespace Vesk::Basic {

void RegisterFrameworkKinds() { CameraAdaptive::RegisterKind(); }

}  // namespace Vesk::Basic
