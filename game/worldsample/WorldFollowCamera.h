#pragma once
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

// The world sample's camera ("WorldFollowCamera"), on an object with a Camera: a tilted top
// view that follows `target` smoothly from the -z side, looking down `pitch` degrees without
// perspective. It looks down steeply enough that a wall of the maze never covers a character
// next to it, and shows `span` world units across the screen's shorter side at every shape,
// from a tall phone to a wide window. Without perspective every face of the maze that shows
// (tops, and the walls' fronts) lands on the screen as an upright rectangle, which the
// software renderer copies far faster than it fills triangles. The followed point trails the
// target by at most `maxLag` units, which keeps the target in the middle third of the screen.
class WorldFollowCamera : public engine::Component {
public:
    engine::Ref<engine::GameObject> target;
    float pitch = 79.0f;       // degrees below the horizon
    float distance = 30.0f;    // from the followed point, along the view
    float span = 13.0f;        // world units the shorter side of the screen shows
    float smoothTime = 0.25f;  // seconds for the followed point to close most of the gap
    float maxLag = 1.0f;

    // Half the view's height (the camera's orthographic size) that shows `span` across the
    // shorter side of a view `aspect` (width / height) wide.
    static float HalfHeight(float span, float aspect);
    // The followed point after `seconds` of following `goal` from `from`.
    static glm::vec3 Follow(const glm::vec3& from, const glm::vec3& goal, float seconds, float smoothTime, float maxLag);

    static void RegisterKind();

protected:
    void LateUpdate() override;

private:
    bool m_placed = false;
    glm::vec3 m_followed{0.0f};
};
