#pragma once
#include <vector>

#include "engine/view/DrawCommand.h"

namespace engine {

class Camera;

// The 3-D view: what the live cameras see of the live mesh renderers, lit by the live lights
// and the ambient light, as draw commands that go under the UI's. Everything is worked out on
// the CPU, so any presenter that draws triangles draws it (SDL's software renderer and the
// headless surface among them).
class WorldRenderer {
public:
    // Every active and enabled camera, in rising depth (hierarchy order among equals), for a
    // drawing area of width x height pixels. Nothing at all while no mesh renderer is live.
    static void Describe(int width, int height, std::vector<DrawCommand>& out);
    static void Describe(const Camera& camera, int width, int height, std::vector<DrawCommand>& out);
};

}  // namespace engine
