/*
 * Turns world points into view, clip and screen coordinates, and keeps the list of live cameras
 * from which the main one is chosen. A point goes through the view matrix, the projection and the
 * divide by w, and ends up in pixels. OnEnable and OnDisable maintain the list, and main() walks
 * the scene only when it holds more than one camera.
 */
#include "engine/view/Camera.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"

namespace engine {
namespace {

std::string Text(float v) { return std::to_string(v); }

// The live cameras, so that the common case of one asks no walk over a scene of many objects.
std::vector<Camera*>& Live() {
    static std::vector<Camera*> cameras;
    return cameras;
}

}  // namespace

void Camera::SetFieldOfView(float degrees) {
    // Written as a negated range test so that NaN, which fails both comparisons, is rejected too.
    if (!(degrees > 0.0f && degrees < 180.0f))
        throw std::invalid_argument("Camera fieldOfView must lie between 0 and 180 degrees, not " + Text(degrees));
    m_fieldOfView = degrees;
}

void Camera::SetNearClipPlane(float distance) {
    if (!(distance > 0.0f && std::isfinite(distance)))
        throw std::invalid_argument("Camera nearClipPlane must be a finite distance above 0, not " + Text(distance));
    m_near = distance;
}

void Camera::SetFarClipPlane(float distance) {
    if (!(distance > 0.0f && std::isfinite(distance)))
        throw std::invalid_argument("Camera farClipPlane must be a finite distance above 0, not " + Text(distance));
    m_far = distance;
}

glm::mat4 Camera::worldToCameraMatrix() const {
    const glm::mat4 placement = glm::translate(glm::mat4(1.0f), transform().position()) * glm::mat4_cast(transform().rotation());
    return glm::inverse(placement);
}

glm::mat4 Camera::projectionMatrix(float aspect) const {
    glm::mat4 p(0.0f);
    if (m_orthographic) {
        // A size of zero would divide by zero and a negative one would flip the view, so a tiny
        // positive one stands in.
        const float size = m_orthographicSize > 0.0f ? m_orthographicSize : 1e-6f;
        p[0][0] = 1.0f / (size * aspect);
        p[1][1] = 1.0f / size;
        p[3][3] = 1.0f;
    } else {
        // At 60 degrees f is about 1.73, so a point 10 ahead reaches the top edge at y = 5.77.
        const float f = 1.0f / std::tan(glm::radians(m_fieldOfView) * 0.5f);
        p[0][0] = f / aspect;
        p[1][1] = f;
        p[2][3] = 1.0f;  // w is the distance ahead
    }
    p[2][2] = 1.0f;  // z is kept as it is, for clipping and depth order
    return p;
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world, int width, int height) const {
    const glm::vec4 view = worldToCameraMatrix() * glm::vec4(world, 1.0f);
    const glm::vec4 clip = projectionMatrix(static_cast<float>(width) / static_cast<float>(height)) * view;
    // In perspective w is 0 for a point level with the camera; behind it w is negative, which
    // mirrors x and y, so z has to be checked as well.
    const float w = clip.w != 0.0f ? clip.w : 1e-6f;
    return {(clip.x / w * 0.5f + 0.5f) * static_cast<float>(width), (0.5f - clip.y / w * 0.5f) * static_cast<float>(height),
            view.z};
}

// Leaves no dangling pointer in the list when a camera is destroyed while still in it.
Camera::~Camera() { OnDisable(); }

void Camera::OnEnable() {
    if (std::find(Live().begin(), Live().end(), this) == Live().end()) Live().push_back(this);
}

void Camera::OnDisable() { Live().erase(std::remove(Live().begin(), Live().end(), this), Live().end()); }

std::size_t Camera::liveCount() { return Live().size(); }

Camera* Camera::main() {
    // With none or one live, the walk below could only find that one.
    if (Live().size() <= 1) return Live().empty() ? nullptr : Live().front();
    // The walk's order decides here, not the order in which the cameras were enabled.
    Camera* first = nullptr;
    Camera* tagged = nullptr;
    GameObject::ForEachActive([&](GameObject& go) {
        for (Camera* c : go.GetComponents<Camera>()) {
            if (!c->isActiveAndEnabled()) continue;
            if (!first) first = c;
            if (go.CompareTag("MainCamera")) {
                tagged = c;
                return false;
            }
        }
        return true;
    });
    return tagged ? tagged : first;
}

}  // namespace engine
