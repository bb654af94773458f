#pragma once

namespace Vesk::Basic {

// The layer of a panel; layers compare by these numbers, and a higher one draws above.
// NOEN is no layer: the panel system has no layer parent for it.
enum class UIPaneLLayerType : int {
    NOEN = 0,
    BOTTOM = 1,
    MID = 2,
    TOP = 3,
};

}  // namespace Vesk::Basic
