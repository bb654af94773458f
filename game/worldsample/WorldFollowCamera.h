#pragma once
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

// The world sample's camera ("WorldFollowCamera"), on an object with a perspective Camera: a
// tilted top view that follows `target` smoothly from the -z side, looking down `pitch`
// degrees. It looks down steeply enough that a wall of the maze never covers a character
// next to it, and shows `span` world units across the target's ground along the screen's
// shorter side at every shape, from a tall phone to a wide window: from `distance` while the
// field of view that needs stays within `maxFieldOfView`, else from farther off, so the far
// edge of a tall view is not seen at a slant that walls would hide.
// The followed point trails the target by at most `maxLag` units, which keeps the target in
// the middle third of the screen.
class WorldFollowCamera : public engine::Component {
public:
    engine::Ref<engine::GameObject> target;
    float pitch = 74.0f;       // degrees below the horizon
    float distance = 15.0f;    // from the followed point
    float span = 13.0f;        // world units the shorter side of the screen shows
    float maxFieldOfView = 60.0f;  // vertical, degrees
    float smoothTime = 0.25f;  // seconds for the followed point to close most of the gap
    float maxLag = 1.0f;

    // The vertical field of view (degrees) and the distance that show `span` across the
    // shorter side of a view `aspect` (width / height) wide.
    struct Fit {
        float fieldOfView, distance;
    };
    static Fit Fitted(float span, float distance, float maxFieldOfView, float aspect);
    // The followed point after `seconds` of following `goal` from `from`.
    static glm::vec3 Follow(const glm::vec3& from, const glm::vec3& goal, float seconds, float smoothTime, float maxLag);

    static void RegisterKind();

protected:
    void LateUpdate() override;

private:
    bool m_placed = false;
    glm::vec3 m_followed{0.0f};
};
