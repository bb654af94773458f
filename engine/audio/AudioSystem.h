#pragma once
#include "engine/core/Engine.h"

namespace engine {

// The audio side of the frame. Sound is heard only while an enabled AudioListener exists, so
// the device's listening is set from that before the frame's game code runs and again after
// it; then every live player brings its voices in line and the device forgets ended voices.
// The program adds it to the engine.
class AudioSystem final : public FrameSystem {
public:
    void BeginFrame() override;
    void EndUpdate() override;
};

}  // namespace engine
