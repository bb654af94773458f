#pragma once
#include <algorithm>

#include <glm/vec2.hpp>

namespace engine {

// An axis-aligned rectangle. In canvas space (y up) (x, y) is the lower-left corner; in screen
// space (pixels, y down, origin top-left) it is the upper-left one. Either way x/y is the
// smaller corner, and the rectangle spans [x, x + width) by [y, y + height): two rectangles
// that share an edge never both contain a point on it.
struct Rect {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;

    static Rect FromMinMax(glm::vec2 min, glm::vec2 max) { return {min.x, min.y, max.x - min.x, max.y - min.y}; }

    glm::vec2 min() const { return {x, y}; }
    glm::vec2 max() const { return {x + width, y + height}; }
    glm::vec2 size() const { return {width, height}; }
    glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool empty() const { return width <= 0.0f || height <= 0.0f; }

    bool Contains(glm::vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    bool Overlaps(const Rect& o) const {
        return x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height;
    }
    // The common part; empty (zero size) when they do not overlap.
    Rect Intersect(const Rect& o) const {
        const glm::vec2 lo{std::max(x, o.x), std::max(y, o.y)};
        const glm::vec2 hi{std::min(x + width, o.x + o.width), std::min(y + height, o.y + o.height)};
        if (hi.x <= lo.x || hi.y <= lo.y) return {lo.x, lo.y, 0.0f, 0.0f};
        return FromMinMax(lo, hi);
    }

    bool operator==(const Rect&) const = default;
};

}  // namespace engine
