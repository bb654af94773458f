#pragma once
#include "engine/core/Engine.h"

namespace engine {

// The physics side of the frame: before each physics step the world catches up with the
// colliders' transforms, so the step's game code queries an up-to-date world. The program
// adds it to the engine.
class PhysicsSystem final : public FrameSystem {
public:
    void FixedStep() override;
};

}  // namespace engine
