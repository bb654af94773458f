// In the browser the window is the page's canvas, always there, and SDL draws it through WebGL.
#include "engine/render/sdl/Display.h"

namespace engine::display {

std::string WhyNoDisplay() { return {}; }

bool HasGpu() { return true; }

}  // namespace engine::display
