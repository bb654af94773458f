/*
 * Finds the TapArea that a tap or a confirm key reaches. Under answers for the graphic that was
 * hit, and a live button above it wins over the area. ForKey searches the draw list from the top
 * and proves each candidate by sending the area's own middle through the same hit test and Under.
 */
#include "engine/ui/TapArea.h"

#include <unordered_set>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/NearestLive.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIDrawList.h"
#include "engine/ui/UIInput.h"

namespace engine {

TapArea* TapArea::Under(const Graphic* topmost) {
    if (!topmost) return nullptr;
    // A button anywhere on the way up takes the press for itself.
    if (NearestLive<Button>(topmost->gameObject())) return nullptr;
    return NearestLive<TapArea>(topmost->gameObject());
}

TapArea* TapArea::ForKey() {
    // Topmost first: the areas of the graphics drawn last are tried first.
    const std::vector<UIDrawItem> items = UIDrawList::Build();
    // Graphics share ancestors, so one area turns up on many upward walks. The set limits it to
    // one ray cast, as each cast builds the draw list again.
    std::unordered_set<const TapArea*> tried;
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        for (const Transform* t = &it->graphic->transform(); t; t = t->parent()) {
            for (TapArea* area : t->gameObject().GetComponents<TapArea>()) {
                if (!area->isActiveAndEnabled() || !tried.insert(area).second) continue;
                const auto* rect = area->gameObject().GetComponent<RectTransform>();
                if (!rect || !CanvasGroup::EffectiveBlocksRaycasts(area->gameObject())) continue;
                if (Under(UIInput::GraphicAt(rect->ScreenRect().center())) == area) return area;
            }
        }
    }
    return nullptr;
}

}  // namespace engine
