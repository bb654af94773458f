#pragma once
#include <memory>

#include "engine/audio/AudioDevice.h"

namespace engine {

// The device a program plays through: SDL_mixer when sound is wanted and a sound device opens,
// else the silent device, after one log line saying why there is no sound.
std::unique_ptr<AudioDevice> OpenAudioDevice(bool wantSound);

}  // namespace engine
