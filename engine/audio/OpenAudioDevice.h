#pragma once
#include <memory>

#include "engine/audio/AudioDevice.h"

namespace engine {

// The device a program plays through: when sound is wanted, SDL_mixer, loaded and opened once the
// first clip is needed, at that clip's format (falling back to the silent device, with one log
// line saying why, when no sound device opens then); else the silent device at once, after one
// log line saying so.
std::unique_ptr<AudioDevice> OpenAudioDevice(bool wantSound);

}  // namespace engine
