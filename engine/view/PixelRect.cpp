/*
 * Rounds a rectangle's edges, not its size: x 0.4 with width 1.2 gives left 0, right 2 and so
 * width 2.
 */
#include "engine/view/PixelRect.h"

#include <cmath>

namespace engine {

ClipRect ClipRect::Nearest(const PixelRect& r) {
    const int left = static_cast<int>(std::lround(r.x));
    const int top = static_cast<int>(std::lround(r.y));
    const int right = static_cast<int>(std::lround(r.right()));
    const int bottom = static_cast<int>(std::lround(r.bottom()));
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

}  // namespace engine
