#pragma once
#include "engine/core/GameObject.h"

namespace engine {

// The nearest active and enabled T on `go` or above it: a disabled one lets a press through
// to the next one up.
template <class T>
T* NearestLive(const GameObject& go) {
    for (const Transform* t = &go.transform(); t; t = t->parent())
        for (T* c : t->gameObject().GetComponents<T>())
            if (c->isActiveAndEnabled()) return c;
    return nullptr;
}

}  // namespace engine
