#include "framework/FrameworkKinds.h"

#include "engine/render/NextScreens.h"
#include "framework/ui/CameraAdaptive.h"
#include "framework/ui/UISystemStatic.h"

namespace Vesk::Basic {

void RegisterFrameworkKinds() {
    CameraAdaptive::RegisterKind();
    // A scene that starts the panel system shows the UI root and its panels first of all.
    engine::NextScreens::Set("UISystemStatic panels", UISystemStatic::StageAhead);
}

}  // namespace Vesk::Basic
