/*
 * Combines the groups on an object and its ancestors into one effective value. The three queries
 * share one upward walk, each handing it a function that gathers the value and says whether to go
 * on.
 */
#include "engine/ui/CanvasGroup.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace engine {
namespace {

// Visits the live groups from `go` upwards, stopping after one that ignores its parents, or
// when `fn` returns false.
template <class F>
void ForEachGroup(const GameObject& go, F&& fn) {
    for (const Transform* t = &go.transform(); t; t = t->parent()) {
        bool stop = false;
        for (CanvasGroup* g : t->gameObject().GetComponents<CanvasGroup>()) {
            if (!g->isActiveAndEnabled()) continue;
            if (!fn(*g)) return;
            // The flag is only acted on once the whole object is done, so other groups beside this
            // one still count.
            stop = stop || g->ignoreParentGroups();
        }
        if (stop) return;
    }
}

}  // namespace

void CanvasGroup::SetAlpha(float alpha) { m_alpha = std::clamp(alpha, 0.0f, 1.0f); }

float CanvasGroup::EffectiveAlpha(const GameObject& go) {
    float alpha = 1.0f;
    ForEachGroup(go, [&](const CanvasGroup& g) {
        // A group at 0.5 inside another at 0.5 gives 0.25.
        alpha *= g.alpha();
        return true;
    });
    return alpha;
}

bool CanvasGroup::EffectiveInteractable(const GameObject& go) {
    bool yes = true;
    // The assigned value is also the answer to the walk: the first no ends it, since no later
    // group could change the result.
    ForEachGroup(go, [&](const CanvasGroup& g) { return yes = g.interactable(); });
    return yes;
}

bool CanvasGroup::EffectiveBlocksRaycasts(const GameObject& go) {
    bool yes = true;
    ForEachGroup(go, [&](const CanvasGroup& g) { return yes = g.blocksRaycasts(); });
    return yes;
}

}  // namespace engine
