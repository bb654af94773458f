/*
 * Enlarges an orthographic camera once, in Awake, when the screen is narrower than the design,
 * using the camera reference and design width that Awake stores for ProveWidth.
 */
#include "framework/ui/CameraAdaptive.h"

#include <stdexcept>

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/Platform.h"
#include "engine/view/Camera.h"

namespace Vesk::Basic {

void CameraAdaptive::RegisterKind() {
    engine::TypeRegistry::Instance()
        .Register<CameraAdaptive>("CameraAdaptive")
        .Field("InitOrthograpgicSize", &CameraAdaptive::InitOrthograpgicSize);
}

void CameraAdaptive::Awake() {
    m_camera = gameObject().GetComponent<engine::Camera>();
    engine::Camera* camera = m_camera.get();
    if (!camera) throw std::runtime_error("CameraAdaptive on \"" + gameObject().Path() + "\" needs a Camera on its object");
    camera->SetOrthographicSize(InitOrthograpgicSize);
    const float size = camera->orthographicSize();
    // The orthographic size is half the visible height, hence the doubling.
    m_designCameraWidth = (size + size) * m_designScreenRatio;
    m_designCameraHeight = size + size;
    // Without the casts this would be an integer division, giving 0 for a portrait screen.
    m_realScreenRatio =
        static_cast<float>(engine::Platform::screenWidth()) / static_cast<float>(engine::Platform::screenHeight());
    ProveWidth();
}

void CameraAdaptive::OnValidate() {
    // An edit may come before the object has woken and found its camera.
    engine::Camera* camera = m_camera ? m_camera.get() : gameObject().GetComponent<engine::Camera>();
    if (camera) camera->SetOrthographicSize(InitOrthograpgicSize);
}

void CameraAdaptive::ProveWidth() {
    engine::Camera* camera = m_camera.get();
    if (!camera || m_designScreenRatio <= m_realScreenRatio) return;
    // The design width over the real ratio is the height at which that width just fits; half of it
    // is the size. Size 5 on a 4:3 screen: 17.78 / 1.333 * 0.5 = 6.67.
    camera->SetOrthographicSize(m_designCameraWidth / m_realScreenRatio * 0.5f);
}

void CameraAdaptive::ProveHeight() {}

}  // namespace Vesk::Basic
