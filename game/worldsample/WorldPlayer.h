#pragma once
#include "engine/core/Component.h"

// The player's own character in the world sample ("WorldPlayer"): the arrow keys or WASD, or
// the on-screen stick (WorldStick), walk its CharacterController over the ground plane (Up and W towards +z, Right and D towards +x),
// pressed to the ground, turned to face where it goes.
class WorldPlayer : public engine::Component {
public:
    float speed = 4.0f;

    static void RegisterKind();

protected:
    void Update() override;
};
