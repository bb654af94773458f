#pragma once
#include "engine/core/Component.h"

namespace engine {

// Marks where the scene is heard from; sound plays only while some listener is live.
class AudioListener : public Component {
public:
    // Whether some AudioListener is active and enabled in the loaded scenes.
    static bool AnyEnabled();

    ~AudioListener() override;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
