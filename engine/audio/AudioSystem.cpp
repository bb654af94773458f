/*
 * Keeps the device's listening state current around the frame's game code, then has live players
 * sync their voices before the device forgets the ended ones.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/AudioListener.h"

namespace engine {

void AudioSystem::BeginFrame() { AudioDevice::Current().SetListening(AudioListener::AnyEnabled()); }

void AudioSystem::EndUpdate() {
    AudioDevice& device = AudioDevice::Current();
    device.SetListening(AudioListener::AnyEnabled());
    for (AudioSource* source : AudioSource::Live()) source->SyncVoices();
    device.Update();
}

}  // namespace engine
