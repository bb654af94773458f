#pragma once
#include <functional>

union SDL_Event;

namespace engine {

class Window;

// The window's frames, run the platform's way. The desktop's loop runs them one after the other
// and waits for input between them (FrameLoop.cpp); in the browser the page's own frames drive
// them and nothing may block, so the loop returns to the browser after each frame, and while it
// may wait it stays asleep until the next input or the time it was given (web/FrameLoop.cpp).
struct FrameLoop {
    // Runs one frame; false once the loop is to end. `waitMs` is how long the loop may wait for
    // input before the next frame (0: the next frame at once, at the display's pace).
    std::function<bool(int& waitMs)> frame;
    // When set, runs after each frame once what that frame drew is on its way to the screen: the
    // work off the frame (in the browser, which has no threads for it) and how long the loop may
    // then wait (`waitMs`, as `frame` gives it). On the desktop it follows the frame at once; in
    // the browser it is a task of its own after the browser has taken the frame, so that the
    // work does not hold back the frame the player waits for.
    std::function<void(int& waitMs)> afterFrame;
    // Takes the input that comes while the loop waits.
    std::function<void(const SDL_Event&)> forward;
    // After the last frame, with the run's exit status: 0, or 2 when a frame threw (the browser
    // only; on the desktop the exception goes on to RunFrameLoop's caller).
    std::function<void(int status)> ended;
};

// On the desktop, runs the frames to the end and returns, waiting for input on `window` (none
// for a headless run, which never waits). In the browser it returns at once and the frames run
// from the browser's event loop, so everything they use must be owned by the functions in
// `loop`, not by the caller's stack.
void RunFrameLoop(Window* window, FrameLoop loop);

}  // namespace engine
