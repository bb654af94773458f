/*
 * Resolves anchored rectangles into canvas and screen coordinates. placement climbs through the
 * parent rectangles to a root canvas, and PlaceIn then sets each child inside its parent's result
 * on the way back down. The size, rectangle and point queries all rest on that placement, which is
 * worked out anew each time, so a change shows at once but each query costs a walk up the tree.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>

#include <glm/common.hpp>

#include "engine/core/GameObject.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Canvas.h"

namespace engine {
namespace {

// A negative scale swaps the corners, and Rect needs the smaller one first.
Rect SpanOf(glm::vec2 a, glm::vec2 b) { return Rect::FromMinMax(glm::min(a, b), glm::max(a, b)); }

}  // namespace

RectTransform& RectTransform::Require(GameObject& go) {
    if (auto* rt = go.GetComponent<RectTransform>()) return *rt;
    return *go.AddComponent<RectTransform>();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const RectTransform* parent = parentRect();
    const glm::vec2 parentSize = parent ? parent->placement().localRect.size() : glm::vec2(0.0f);
    const int i = axis == Axis::Horizontal ? 0 : 1;
    // This undoes the size sum in PlaceIn. With anchors 0 and 1 in a parent 300 high, a size of
    // 120 needs a delta of -180; with both anchors together the delta is the size itself.
    m_sizeDelta[i] = size - (m_anchorMax[i] - m_anchorMin[i]) * parentSize[i];
}

RectTransform* RectTransform::parentRect() const {
    // Ancestors without a RectTransform are skipped, so their position and scale do not enter the
    // layout.
    for (const Transform* t = transform().parent(); t; t = t->parent())
        if (auto* rt = t->gameObject().GetComponent<RectTransform>()) return rt;
    return nullptr;
}

Rect RectTransform::rect() const { return placement().localRect; }
glm::vec2 RectTransform::size() const { return rect().size(); }
Rect RectTransform::CanvasRect() const { return placement().canvasRect; }
Rect RectTransform::ScreenRect() const { return CanvasToScreen(CanvasRect()); }

RectTransform::Placement RectTransform::placement() const {
    // A root canvas fills the screen whatever its anchors and offsets say; only its pivot is used.
    if (const auto* c = gameObject().GetComponent<Canvas>(); c && c->isRootCanvas()) return RootPlacement(c->size(), m_pivot);
    const RectTransform* parent = parentRect();
    return PlaceIn(parent ? parent->placement() : Placement{});
}

RectTransform::Placement RectTransform::PlaceIn(const Placement& parent) const {
    const glm::vec2 parentMin = parent.localRect.min();
    const glm::vec2 parentSize = parent.localRect.size();
    const glm::vec2 boxMin = parentMin + m_anchorMin * parentSize;
    const glm::vec2 boxMax = parentMin + m_anchorMax * parentSize;
    // In a parent spanning -100 to 100, anchors 0.25 and 0.75 give a box from -50 to 50; a delta
    // of 20 makes the width 120.
    const glm::vec2 localSize = (boxMax - boxMin) + m_sizeDelta;
    const glm::vec2 pivotInParent = glm::mix(boxMin, boxMax, m_pivot) + m_anchoredPosition;
    const glm::vec3& ownScale = transform().localScale();

    Placement out;
    // Local coordinates have their zero at the pivot, so the lower-left corner lies at minus pivot
    // times size.
    out.localRect = {-m_pivot.x * localSize.x, -m_pivot.y * localSize.y, localSize.x, localSize.y};
    // The parent's scale moves the pivot but the object's own does not, so scaling an object
    // leaves its pivot in place.
    out.origin = parent.origin + parent.scale * pivotInParent;
    out.scale = parent.scale * glm::vec2(ownScale.x, ownScale.y);
    out.canvasRect = SpanOf(out.origin + out.scale * out.localRect.min(), out.origin + out.scale * out.localRect.max());
    return out;
}

RectTransform::Placement RectTransform::RootPlacement(glm::vec2 canvasSize, glm::vec2 pivot) {
    Placement out;
    out.localRect = {-pivot.x * canvasSize.x, -pivot.y * canvasSize.y, canvasSize.x, canvasSize.y};
    // This shift cancels the pivot: at width 1920 and pivot 0.5, the local left edge -960 plus 960
    // lands on canvas 0.
    out.origin = pivot * canvasSize;
    out.canvasRect = {0.0f, 0.0f, canvasSize.x, canvasSize.y};
    return out;
}

glm::vec2 RectTransform::CanvasToLocal(glm::vec2 canvasPoint) const {
    const Placement p = placement();
    // A zero scale squeezes the whole rectangle onto its pivot.
    const glm::vec2 safeScale{p.scale.x != 0.0f ? p.scale.x : 1.0f, p.scale.y != 0.0f ? p.scale.y : 1.0f};
    return (canvasPoint - p.origin) / safeScale;
}

Canvas* RectTransform::canvas() const { return gameObject().GetComponentInParent<Canvas>(); }

Canvas* RectTransform::rootCanvas() const {
    Canvas* c = canvas();
    return c ? c->rootCanvas() : nullptr;
}

float RectTransform::pixelsPerUnit() const {
    const Canvas* root = rootCanvas();
    // Outside any canvas one unit counts as one pixel.
    return root ? root->scaleFactor() : 1.0f;
}

Rect RectTransform::CanvasToScreen(const Rect& r) const {
    const float s = pixelsPerUnit();
    const auto screenHeight = static_cast<float>(Platform::screenHeight());
    // The top edge becomes the smaller y. With scale 2 on a screen 1080 high, y 100 and height 50
    // turn into y 780 and height 100.
    return {r.x * s, screenHeight - (r.y + r.height) * s, r.width * s, r.height * s};
}

glm::vec2 RectTransform::ScreenToCanvas(glm::vec2 screenPx) const {
    const float s = pixelsPerUnit();
    const auto screenHeight = static_cast<float>(Platform::screenHeight());
    // The reverse mapping: pixel y 780 in that example comes back as 150, the rectangle's top
    // edge.
    return {screenPx.x / s, (screenHeight - screenPx.y) / s};
}

}  // namespace engine
