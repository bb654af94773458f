#pragma once
#include "engine/core/Component.h"

// For the world sample's perspective camera ("WorldCameraFit"): on screens narrower than
// 16:9 it opens the vertical field of view so the view stays as wide as the design's 16:9
// view at `designFieldOfView`; on wider screens it keeps that field of view. It follows the
// screen every frame, so a window that is resized keeps the maze in view.
class WorldCameraFit : public engine::Component {
public:
    float designFieldOfView = 50.0f;  // vertical, degrees, at 16:9

    static void RegisterKind();

protected:
    void LateUpdate() override;
};
