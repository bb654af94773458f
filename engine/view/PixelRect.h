#pragma once
#include <algorithm>

namespace engine {

// A rectangle on the drawing area, in pixels, y growing downwards.
struct PixelRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    float right() const { return x + width; }
    float bottom() const { return y + height; }
    bool empty() const { return width <= 0.0f || height <= 0.0f; }
    bool operator==(const PixelRect&) const = default;
};

// A clipping rectangle in whole pixels, as the renderer takes it.
struct ClipRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool empty() const { return width <= 0 || height <= 0; }
    bool operator==(const ClipRect&) const = default;

    // Edges go to the nearest pixel boundary, so two masks that share an edge neither overlap
    // nor leave a gap between them.
    static ClipRect Nearest(const PixelRect& r);
    // The common part; empty (not negative) when they do not meet.
    static ClipRect Intersect(const ClipRect& a, const ClipRect& b);
};

inline ClipRect ClipRect::Intersect(const ClipRect& a, const ClipRect& b) {
    const int left = std::max(a.x, b.x);
    const int top = std::max(a.y, b.y);
    const int right = std::min(a.x + a.width, b.x + b.width);
    const int bottom = std::min(a.y + a.height, b.y + b.height);
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

}  // namespace engine
