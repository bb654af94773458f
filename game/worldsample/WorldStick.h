#pragma once
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

// The on-screen stick of the world sample ("WorldStick"), for touch and mouse alike: a press
// anywhere that no UI control takes puts the stick's `base` under the finger, and dragging
// away from it walks the player's character that way, at full speed from `radius` pixels on
// (a fraction of the screen's shorter side); `knob` shows where the finger is. It reads the
// engine's pointer input, which the window, a phone's touches and the web page all feed.
class WorldStick : public engine::Component {
public:
    engine::Ref<engine::GameObject> base, knob;
    float radius = 0.09f;    // of the screen's shorter side
    float deadZone = 0.15f;  // of the radius

    // The heading on the ground for a drag from `pressAt` to `now` (pixels, y down): up the
    // screen is +z, right is +x; 0 within the dead zone, length 1 from `radiusPx` on.
    static glm::vec3 Heading(glm::vec2 pressAt, glm::vec2 now, float radiusPx, float deadZone);
    // The heading of the stick held now, zero when none is.
    static glm::vec3 Current();

    static void RegisterKind();

protected:
    void Update() override;
    void OnDisable() override;

private:
    void Show(bool held, glm::vec2 pressAt, glm::vec2 now, float radiusPx);

    bool m_held = false;
    bool m_wasDown = false;
    glm::vec2 m_pressAt{0.0f};
};
