#include "engine/ui/Camera.h"

#include "engine/core/GameObject.h"

namespace engine {

// One walk serves both choices: the first live camera is kept as a fallback while the search goes
// on for a tagged one, which wins wherever it stands.
Camera* Camera::main() {
    Camera* first = nullptr;
    Camera* tagged = nullptr;
    GameObject::ForEachActive([&](GameObject& go) {
        for (Camera* c : go.GetComponents<Camera>()) {
            if (!c->isActiveAndEnabled()) continue;
            if (!first) first = c;
            if (go.CompareTag("MainCamera")) {
                tagged = c;
                return false;
            }
        }
        return true;
    });
    return tagged ? tagged : first;
}

}  // namespace engine
