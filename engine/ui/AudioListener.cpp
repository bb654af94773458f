#include "engine/ui/AudioListener.h"

#include <algorithm>
#include <vector>

namespace engine {
namespace {

// The live listeners: asked every frame, so kept rather than looked for over the whole scene.
std::vector<AudioListener*>& Live() {
    static std::vector<AudioListener*> listeners;
    return listeners;
}

}  // namespace

AudioListener::~AudioListener() { OnDisable(); }

void AudioListener::OnEnable() {
    if (std::find(Live().begin(), Live().end(), this) == Live().end()) Live().push_back(this);
}

void AudioListener::OnDisable() { Live().erase(std::remove(Live().begin(), Live().end(), this), Live().end()); }

bool AudioListener::AnyEnabled() { return !Live().empty(); }

}  // namespace engine
