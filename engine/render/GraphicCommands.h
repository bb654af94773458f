#pragma once
#include <vector>

#include "engine/view/DrawCommand.h"

namespace engine {

class Image;
class Text;
struct UIDrawItem;

// How one UI graphic is drawn, as draw commands in pixels of the drawing area. The item says
// where the graphic is on screen, its final colour and its clip; `toPixels` maps screen pixels
// (engine::Platform's size) onto the drawing area, 1 when they agree.
class GraphicCommands {
public:
    // Screen pixels to drawing pixels: scaled, then moved by the view's place in the drawing
    // (a letterboxed view starts below its bar).
    struct Mapping {
        float x = 1.0f;
        float y = 1.0f;
        float offsetX = 0.0f;
        float offsetY = 0.0f;
    };

    // A sprite stretched (or fitted, with preserveAspect) over the rectangle, cut by its fill;
    // a plain quad of its colour without a sprite.
    static void ForImage(const Image& image, const UIDrawItem& item, Mapping toPixels, std::vector<DrawCommand>& out);
    static void ForText(const Text& text, const UIDrawItem& item, Mapping toPixels, std::vector<DrawCommand>& out);
    // Plain bars of `color` across `frame` above `top` and below `bottom`.
    static void ForBars(const PixelRect& frame, float top, float bottom, const Color& color, std::vector<DrawCommand>& out);
};

}  // namespace engine
