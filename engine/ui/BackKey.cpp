/*
 * Finds the view that should take a back press and carries the press out. Topmost walks the draw
 * list from back to front and climbs from each graphic through its ancestors, so a BackKey is
 * found only through a graphic drawn on or below its object.
 */
#include "engine/ui/BackKey.h"

#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIDrawList.h"

namespace engine {
namespace {

int Depth(const GameObject& go) {
    int depth = 0;
    for (const Transform* t = go.transform().parent(); t; t = t->parent()) ++depth;
    return depth;
}

}  // namespace

void BackKey::Take() {
    if (Button* b = m_button.get()) {
        b->Press();
        return;
    }
    m_onBack.Invoke();
}

BackKey* BackKey::Topmost() {
    struct Rank {
        std::size_t firstDrawn;
        int depth;
    };
    std::unordered_map<BackKey*, Rank> seen;
    BackKey* top = nullptr;
    // Depth -1 lets even a root object's key at draw index 0 beat this start value.
    Rank topRank{0, -1};
    const std::vector<UIDrawItem> items = UIDrawList::Build();
    for (std::size_t i = 0; i < items.size(); ++i) {
        for (const Transform* t = &items[i].graphic->transform(); t; t = t->parent()) {
            for (BackKey* key : t->gameObject().GetComponents<BackKey>()) {
                if (!key->isActiveAndEnabled() || seen.count(key) > 0) continue;
                const Rank rank{i, Depth(key->gameObject())};
                // Items come in draw order, so the first meeting fixes a key's first graphic. It
                // is recorded before the raycast test, so later graphics of a hidden view skip it
                // as well.
                seen.emplace(key, rank);
                // A hidden panel is still drawn (at alpha 0) but lets every press through.
                if (!CanvasGroup::EffectiveBlocksRaycasts(key->gameObject())) continue;
                // If a panel at depth 2 and a dialog inside it at depth 3 both start at item 5,
                // the dialog wins.
                if (rank.firstDrawn > topRank.firstDrawn || (rank.firstDrawn == topRank.firstDrawn && rank.depth > topRank.depth)) {
                    top = key;
                    topRank = rank;
                }
            }
        }
    }
    return top;
}

}  // namespace engine
