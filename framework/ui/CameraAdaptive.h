#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Camera;
}

namespace Vesk::Basic {

// For an orthographic camera: keeps the whole design width (16:9 at InitOrthograpgicSize) in
// view on screens narrower than the design, by enlarging the orthographic size; on screens as
// wide or wider it keeps InitOrthograpgicSize, so the design height stays in view. The rule
// runs once, when the object is created; later screen changes are not followed.
class CameraAdaptive : public engine::Component {
public:
    // Half the visible height in world units at the design ratio; set in the scene document.
    float InitOrthograpgicSize = 5.0f;

    // Registers the kind "CameraAdaptive" with its field, so documents can place it on cameras;
    // run once at start-up (again replaces it).
    static void RegisterKind();

    // An edited value puts the camera back to InitOrthograpgicSize.
    void OnValidate() override;

protected:
    void Awake() override;

private:
    void ProveWidth();
    // Kept beside ProveWidth for a height rule; it does nothing and nothing calls it.
    void ProveHeight();

    engine::Ref<engine::Camera> m_camera;
    float m_designScreenRatio = 1.7777778f;
    float m_realScreenRatio = 0.0f;
    float m_designCameraWidth = 0.0f;
    float m_designCameraHeight = 0.0f;
};

}  // namespace Vesk::Basic
