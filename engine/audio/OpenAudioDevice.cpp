#include "engine/audio/OpenAudioDevice.h"

#include <string>

#include "engine/assets/AudioClip.h"
#include "engine/audio/OnDemandAudioDevice.h"
#include "engine/audio/null/NullAudioDevice.h"
#include "engine/audio/sdl_mixer/SdlMixerAudioDevice.h"
#include "engine/core/Log.h"

namespace engine {

std::unique_ptr<AudioDevice> OpenAudioDevice(bool wantSound) {
    if (!wantSound) {
        Log::Info("audio: sound is off, playing silently");
        return std::make_unique<NullAudioDevice>();
    }
    // At the first clip's format: the games' clips share one, so none is converted.
    return std::make_unique<OnDemandAudioDevice>([](const AudioClip& first, std::string& whyNot) {
        return std::unique_ptr<AudioDevice>(SdlMixerAudioDevice::Open(whyNot, SdlMixerAudioDevice::FormatFor(first)));
    });
}

}  // namespace engine
