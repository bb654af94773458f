#pragma once
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

// Keeps its UI object (on a root canvas, anchored at the lower-left corner) over a point
// `height` above `target` on the screen of the main camera ("WorldMarker"); the player's own
// character wears one. Place does the same for any UI object and world point.
class WorldMarker : public engine::Component {
public:
    engine::Ref<engine::GameObject> target;
    float height = 1.7f;

    // Moved off the screen while the point is behind the camera.
    static void Place(engine::GameObject& ui, const glm::vec3& world);
    static void RegisterKind();

protected:
    void LateUpdate() override;
};
