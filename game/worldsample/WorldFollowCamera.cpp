/*
 * Moves an orthographic camera after its target in two stages: Follow eases a remembered point
 * toward the target, then the camera is set back from that point along its tilted view. HalfHeight
 * turns the wanted span into the camera's size. The remembered point carries over between frames,
 * so LateUpdate must store each result for the smoothing to work.
 */
#include "game/worldsample/WorldFollowCamera.h"

#include <glm/glm.hpp>

#include "engine/core/Quaternion.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/Platform.h"
#include "engine/view/Camera.h"

// With a span of 13, an aspect of 2 gives 6.5, while an aspect of 0.5 gives 13 / 0.5 * 0.5 = 13.
float WorldFollowCamera::HalfHeight(float span, float aspect) {
    // In portrait the span runs across the width, so the height shows span / aspect.
    return (aspect >= 1.0f ? span : span / aspect) * 0.5f;
}

glm::vec3 WorldFollowCamera::Follow(const glm::vec3& from, const glm::vec3& goal, float seconds, float smoothTime,
                                    float maxLag) {
    // For a goal at rest, exponential decay gives the same result however the time is cut into
    // frames, as the factors of short steps multiply to that of one long step. After smoothTime
    // seconds about 37% of the gap is left.
    const float keep = smoothTime > 0.0f ? std::exp(-seconds / smoothTime) : 0.0f;
    glm::vec3 at = goal + (from - goal) * keep;
    const glm::vec3 lag = at - goal;
    const float behind = glm::length(lag);
    if (behind > maxLag) at = goal + lag * (maxLag / behind);
    // Settled: a camera that stands still lets the drawing keep what it made.
    if (behind < 1e-3f) at = goal;
    return at;
}

void WorldFollowCamera::LateUpdate() {
    auto* camera = gameObject().GetComponent<engine::Camera>();
    const engine::GameObject* followed = target.get();
    const int width = engine::Platform::screenWidth(), height = engine::Platform::screenHeight();
    if (!camera || !followed || width <= 0 || height <= 0) return;

    const glm::vec3 goal = followed->transform().position();
    // The first frame takes the target's position outright, since m_followed holds no earlier
    // point to ease from.
    m_followed = m_placed ? Follow(m_followed, goal, engine::Time::deltaTime(), smoothTime, maxLag) : goal;
    m_placed = true;
    const glm::quat rotation = engine::Quaternion::Euler(glm::vec3(pitch, 0.0f, 0.0f));
    const glm::vec3 position = m_followed - rotation * glm::vec3(0.0f, 0.0f, distance);
    if (transform().rotation() != rotation) transform().SetRotation(rotation);
    if (transform().position() != position) transform().SetPosition(position);

    if (!camera->orthographic()) camera->SetOrthographic(true);
    const float size = HalfHeight(span, static_cast<float>(width) / static_cast<float>(height));
    if (camera->orthographicSize() != size) camera->SetOrthographicSize(size);
}

void WorldFollowCamera::RegisterKind() {
    engine::TypeRegistry::Instance()
        .Register<WorldFollowCamera>("WorldFollowCamera")
        .Field("target", &WorldFollowCamera::target)
        .Field("pitch", &WorldFollowCamera::pitch)
        .Field("distance", &WorldFollowCamera::distance)
        .Field("span", &WorldFollowCamera::span)
        .Field("smoothTime", &WorldFollowCamera::smoothTime)
        .Field("maxLag", &WorldFollowCamera::maxLag);
}
