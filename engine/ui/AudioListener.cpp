/*
 * Looks for a live listener among the active objects, testing each component's own enabled state
 * as well.
 */
#include "engine/ui/AudioListener.h"

#include "engine/core/GameObject.h"

namespace engine {

bool AudioListener::AnyEnabled() {
    bool any = false;
    GameObject::ForEachActive([&](GameObject& go) {
        for (const AudioListener* l : go.GetComponents<AudioListener>())
            if (l->isActiveAndEnabled()) any = true;
        return !any;
    });
    return any;
}

}  // namespace engine
