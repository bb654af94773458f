/*
 * Looks up a graphic's canvas and rectangle afresh at each call and tests hits in screen pixels.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

Canvas* Graphic::canvas() const { return gameObject().GetComponentInParent<Canvas>(); }

RectTransform* Graphic::rectTransform() const { return gameObject().GetComponent<RectTransform>(); }

bool Graphic::HitTest(glm::vec2 screenPx) const {
    const RectTransform* rt = rectTransform();
    // A graphic without a rectangle is not hit.
    return rt && rt->ScreenRect().Contains(screenPx);
}

void Graphic::Awake() { RectTransform::Require(gameObject()); }

}  // namespace engine
