#pragma once
#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/ui/Rect.h"

namespace engine {

class Canvas;
class GameObject;

// The rectangle of a UI object, placed against its parent's rectangle.
//
// UI space is y-up, in canvas units: the root canvas spans (0, 0) to its size(). Screen space
// is pixels, y-down, origin top-left; one canvas unit is scaleFactor() pixels of the root canvas.
//
// The anchor box is the parent rectangle's min + anchorMin/anchorMax × the parent's size; this
// rectangle is the anchor box's size + sizeDelta, with its pivot at lerp(anchor box min, anchor
// box max, pivot) + anchoredPosition. The Transform's localScale (x, y) scales the rectangle,
// and everything below it, around the pivot; the Transform's position and rotation play no
// part. The parent rectangle is that of the nearest ancestor with a RectTransform; a root
// canvas's own object covers the whole canvas whatever its fields say; with neither, the parent
// rectangle is an empty one at the origin.
//
// Nothing is cached: every accessor walks up to the canvas, so a change anywhere above shows
// at once, with no dirty marks to forget.
class RectTransform : public Component {
public:
    enum class Axis { Horizontal, Vertical };

    // How a RectTransform's own space (relative to its pivot) maps onto the root canvas:
    // canvas point = origin + scale × local point.
    struct Placement {
        Rect localRect;  // its own space, relative to the pivot
        Rect canvasRect;
        glm::vec2 origin{0.0f};
        glm::vec2 scale{1.0f};
    };

    // The object's RectTransform, added when it has none.
    static RectTransform& Require(GameObject& go);

    const glm::vec2& anchorMin() const { return m_anchorMin; }
    const glm::vec2& anchorMax() const { return m_anchorMax; }
    const glm::vec2& pivot() const { return m_pivot; }
    const glm::vec2& anchoredPosition() const { return m_anchoredPosition; }
    const glm::vec2& sizeDelta() const { return m_sizeDelta; }
    void SetAnchorMin(glm::vec2 v) { m_anchorMin = v; }
    void SetAnchorMax(glm::vec2 v) { m_anchorMax = v; }
    void SetPivot(glm::vec2 v) { m_pivot = v; }
    void SetAnchoredPosition(glm::vec2 v) { m_anchoredPosition = v; }
    void SetSizeDelta(glm::vec2 v) { m_sizeDelta = v; }
    // Sets both anchors, for the common stretch and corner layouts.
    void SetAnchors(glm::vec2 min, glm::vec2 max) {
        m_anchorMin = min;
        m_anchorMax = max;
    }
    // Makes the size along `axis` equal `size`, keeping the anchors (sizeDelta absorbs it).
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    // The rectangle in its own space: relative to the pivot, before this object's scale.
    Rect rect() const;
    glm::vec2 size() const;
    // In the root canvas's space (y-up), scales applied.
    Rect CanvasRect() const;
    // In pixels (y-down, origin top-left).
    Rect ScreenRect() const;

    // The rectangle this one is placed against: the nearest ancestor's RectTransform.
    RectTransform* parentRect() const;
    Placement placement() const;
    // Places this rectangle within a parent placed at `parent` (how placement() works; lets a
    // walk down the hierarchy place each object once).
    Placement PlaceIn(const Placement& parent) const;
    // The placement of the canvas a root canvas's object spans.
    static Placement RootPlacement(glm::vec2 canvasSize, glm::vec2 pivot);

    // A point of the root canvas's space in this rectangle's own space (relative to the pivot).
    glm::vec2 CanvasToLocal(glm::vec2 canvasPoint) const;
    // The canvas this object draws in (the nearest), and the root of its canvas tree.
    Canvas* canvas() const;
    Canvas* rootCanvas() const;
    // Pixels per canvas unit: the root canvas's scale factor, 1 without a canvas.
    float pixelsPerUnit() const;
    // Canvas space (y-up) to pixels (y-down) and back, through the root canvas.
    Rect CanvasToScreen(const Rect& canvasRect) const;
    glm::vec2 ScreenToCanvas(glm::vec2 screenPx) const;

private:
    glm::vec2 m_anchorMin{0.5f, 0.5f};
    glm::vec2 m_anchorMax{0.5f, 0.5f};
    glm::vec2 m_pivot{0.5f, 0.5f};
    glm::vec2 m_anchoredPosition{0.0f, 0.0f};
    glm::vec2 m_sizeDelta{100.0f, 100.0f};
};

}  // namespace engine
