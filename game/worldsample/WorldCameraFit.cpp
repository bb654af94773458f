/*
 * Widens a camera's vertical field of view on narrow screens, recomputing it each frame from the
 * current screen size and the design angle.
 */
#include "game/worldsample/WorldCameraFit.h"

#include <cmath>

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/Platform.h"
#include "engine/view/Camera.h"

namespace {
constexpr float kDesignAspect = 16.0f / 9.0f;
}

void WorldCameraFit::LateUpdate() {
    auto* camera = gameObject().GetComponent<engine::Camera>();
    const int width = engine::Platform::screenWidth(), height = engine::Platform::screenHeight();
    if (!camera || width <= 0 || height <= 0) return;
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    float fieldOfView = designFieldOfView;
    if (aspect < kDesignAspect) {
        // The same horizontal half-angle as the design: tan(h/2) = aspect * tan(v/2).
        const float halfWidth = std::tan(glm::radians(designFieldOfView) * 0.5f) * kDesignAspect;
        // At 4:3 with a design angle of 50 degrees, halfWidth is about 0.829 and the half-angle's
        // tangent 0.622, which gives about 63.7 degrees.
        fieldOfView = glm::degrees(2.0f * std::atan(halfWidth / aspect));
    }
    // Set only on a change, so a steady screen leaves the camera untouched.
    if (camera->fieldOfView() != fieldOfView) camera->SetFieldOfView(fieldOfView);
}

void WorldCameraFit::RegisterKind() {
    engine::TypeRegistry::Instance()
        .Register<WorldCameraFit>("WorldCameraFit")
        .Field("designFieldOfView", &WorldCameraFit::designFieldOfView);
}
