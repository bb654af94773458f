#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/view/DrawCommand.h"

namespace engine {

class StagedLayout;

// Screens the game may show next from a scene not loaded yet. Each source places them on a
// StagedLayout; the renderer stages them while the screen shown stands idle and has their
// pictures made into the disk cache (see CanvasRenderer), so that the click loading the scene
// reads them from there instead of drawing them. Sources are named: setting a name again
// replaces its source.
class NextScreens {
public:
    using Source = std::function<void(StagedLayout&)>;

    static void Set(const std::string& name, Source source);
    static void Clear();

    // The pictures of every source not staged yet at the present screen size and orientation,
    // as draw commands in screen pixels. Each is staged once per size: its pictures then wait on
    // disk. A source that fails gives none; the load that shows its screens says what is wrong.
    static std::vector<DrawCommand> Stage();
};

}  // namespace engine
