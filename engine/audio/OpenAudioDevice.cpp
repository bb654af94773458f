#include "engine/audio/OpenAudioDevice.h"

#include <string>

#include "engine/audio/null/NullAudioDevice.h"
#include "engine/audio/sdl_mixer/SdlMixerAudioDevice.h"
#include "engine/core/Log.h"

namespace engine {

std::unique_ptr<AudioDevice> OpenAudioDevice(bool wantSound) {
    if (!wantSound) {
        Log::Info("audio: sound is off, playing silently");
        return std::make_unique<NullAudioDevice>();
    }
    std::string whyNot;
    if (auto device = SdlMixerAudioDevice::Open(whyNot)) return device;
    Log::Info("audio: " + whyNot + "; playing silently");
    return std::make_unique<NullAudioDevice>();
}

}  // namespace engine
