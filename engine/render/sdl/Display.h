#pragma once
#include <string>

namespace engine::display {

// What the machine offers a window, asked before SDL is: the desktop's answers (Display.cpp)
// look at the session's display and the GPU's device; in the browser (web/Display.cpp) the
// page's canvas is always there and WebGL draws it.

// Why no window can be shown (no display named), or empty when one can.
std::string WhyNoDisplay();
// Whether an accelerated renderer runs on a GPU. Without one it is Mesa's software GL: slower
// than SDL's own software renderer for 2-D work and about 95 MB heavier.
bool HasGpu();

}  // namespace engine::display
