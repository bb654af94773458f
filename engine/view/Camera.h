#pragma once
#include <cstddef>
#include <glm/glm.hpp>

#include "engine/core/Color.h"
#include "engine/core/Component.h"

namespace engine {

// A view onto the scene. The drawing clears the screen with the main camera's background
// colour; camera canvases draw through their worldCamera; and every live camera draws the 3-D
// world (the live mesh renderers) under the UI, in rising depth.
//
// Both the UI (canvases draw through a camera) and the 3-D view (which draws the world through
// every camera) use it, so it sits below both of them.
//
// The camera looks along its object's +z with +y up (the engine is left-handed). View space
// is the camera's own: x right, y up, z the distance ahead.
class Camera : public Component {
public:
    bool orthographic() const { return m_orthographic; }
    void SetOrthographic(bool on) { m_orthographic = on; }
    // Half the view's height, in world units.
    float orthographicSize() const { return m_orthographicSize; }
    void SetOrthographicSize(float size) { m_orthographicSize = size; }
    // The perspective view's vertical angle, in degrees; throws std::invalid_argument outside
    // (0, 180).
    float fieldOfView() const { return m_fieldOfView; }
    void SetFieldOfView(float degrees);
    // What lies nearer than the near plane or beyond the far plane is not drawn (nothing is,
    // while the far plane is not beyond the near one). Each setter throws
    // std::invalid_argument for a distance that is not finite and above 0.
    float nearClipPlane() const { return m_near; }
    void SetNearClipPlane(float distance);
    float farClipPlane() const { return m_far; }
    void SetFarClipPlane(float distance);
    const Color& backgroundColor() const { return m_backgroundColor; }
    void SetBackgroundColor(const Color& c) { m_backgroundColor = c; }
    // Cameras draw in rising depth.
    int depth() const { return m_depth; }
    void SetDepth(int d) { m_depth = d; }

    // World to view space: the inverse of the object's placement without its scale.
    glm::mat4 worldToCameraMatrix() const;
    // View space to clip space for a view `aspect` (width / height) wide: x and y in -w..w
    // cover the view, w being the distance ahead in perspective and 1 when orthographic.
    glm::mat4 projectionMatrix(float aspect) const;
    // Where a world point lands on a width x height drawing area: pixels from the top left,
    // and z its distance ahead of the camera (negative behind it).
    glm::vec3 WorldToScreenPoint(const glm::vec3& world, int width, int height) const;

    // The first active and enabled camera tagged "MainCamera", else the first active and
    // enabled camera, in hierarchy order; null when there is none.
    static Camera* main();
    // How many cameras are active and enabled; with one, main() is it.
    static std::size_t liveCount();

    ~Camera() override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    bool m_orthographic = true;
    float m_orthographicSize = 5.0f;
    float m_fieldOfView = 60.0f;
    float m_near = 0.3f;
    float m_far = 1000.0f;
    Color m_backgroundColor = Color::Black();
    int m_depth = 0;
};

}  // namespace engine
