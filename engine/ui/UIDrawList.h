#pragma once
#include <optional>
#include <vector>

#include "engine/core/Color.h"
#include "engine/ui/Rect.h"

namespace engine {

class Canvas;
class GameObject;
class Graphic;

// One graphic as the screen shows it.
struct UIDrawItem {
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;  // the nearest canvas
    Rect screenRect;           // pixels, y-down
    // Pixels, y-down: the intersection of the RectMask2D rectangles above (none when unmasked).
    std::optional<Rect> clip;
    // The graphic's colour × its button's tint (when it is a button's target graphic, found
    // among its ancestors) × the effective canvas-group alpha.
    Color color;
    float scaleFactor = 1.0f;  // pixels per canvas unit (font sizes are in canvas units)
};

// The live graphics of the loaded scenes, in draw order (first drawn first): see Canvas for
// how canvases are ordered; within a canvas, hierarchy order. Graphics that are inactive,
// disabled, outside any canvas, or wholly outside their masks are left out. Ray casts walk the
// same list from its end, so what is hit is what is seen on top.
class UIDrawList {
public:
    static std::vector<UIDrawItem> Build();
    // Pixels, y-down: the intersection of the live RectMask2D rectangles on the object and
    // above it; none when nothing masks it.
    static std::optional<Rect> MaskClipOf(const GameObject& go);
    // Every graphic of the loaded scenes, inactive and masked ones too, placed where it would be
    // shown: what a screen may show later, so its pictures can be made ready before.
    static std::vector<UIDrawItem> BuildWithHidden();
    // The same for the objects from `top` down only, whether or not they are in a loaded scene.
    static std::vector<UIDrawItem> BuildWithHidden(GameObject& top);

private:
    // From the roots of the loaded scenes, or from `top` only.
    static std::vector<UIDrawItem> Build(bool withHidden, GameObject* top);
};

}  // namespace engine
