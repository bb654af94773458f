/*
 * Runs frame, afterFrame and the wait in that order until frame returns false.
 */
#include "engine/player/FrameLoop.h"

#include "engine/render/sdl/Window.h"

namespace engine {

void RunFrameLoop(Window* window, FrameLoop loop) {
    for (;;) {
        int waitMs = 0;
        if (!loop.frame(waitMs)) break;
        // May change waitMs, so it has to run before the wait.
        if (loop.afterFrame) loop.afterFrame(waitMs);
        if (waitMs > 0 && window) window->WaitEvents(waitMs, loop.forward);
    }
    if (loop.ended) loop.ended(0);
}

}  // namespace engine
