// The browser's frame loop: each frame is one call from the browser's requestAnimationFrame,
// and the program returns to the browser after it. While the screen stands still the loop is
// paused, so the page costs nothing between frames: it wakes at the time the frame said, or as
// soon as SDL takes in an event (a touch, a key, a resize), whichever comes first. The work
// after a frame runs as a task of its own, once the browser has taken what the frame drew.
#include "engine/player/FrameLoop.h"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/eventloop.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <utility>

#include "engine/render/sdl/Window.h"

namespace engine {
namespace {

struct BrowserLoop {
    FrameLoop loop;
    bool asleep = false;
    int timer = 0;  // 0: none
    bool ended = false;
    bool afterPending = false;    // the last frame's afterFrame has not run yet
    bool inputSinceFrame = false;  // an event came after the last frame ended
};

// The one loop of the page; it lives until the page goes.
BrowserLoop* g_loop = nullptr;

void Wake() {
    if (!g_loop || !g_loop->asleep) return;
    g_loop->asleep = false;
    if (g_loop->timer) emscripten_clear_timeout(g_loop->timer);
    g_loop->timer = 0;
    emscripten_resume_main_loop();
}

int WakeOnEvent(void*, SDL_Event*) {
    if (g_loop) g_loop->inputSinceFrame = true;
    Wake();
    return 0;
}

void WakeOnTime(void*) {
    if (g_loop) g_loop->timer = 0;
    Wake();
}

void End(int status) {
    g_loop->ended = true;
    emscripten_cancel_main_loop();
    SDL_DelEventWatch(&WakeOnEvent, nullptr);
    if (g_loop->loop.ended) g_loop->loop.ended(status);
    // The page learns of the end (Module.onExit) as from a program that returned from main.
    emscripten_force_exit(status);
}

// Sleeps until the time given or the next event; an event that came since the frame ended is
// taken at the next frame, without a sleep.
void Sleep(int waitMs) {
    if (waitMs <= 0 || g_loop->inputSinceFrame) return;
    g_loop->asleep = true;
    emscripten_pause_main_loop();
    g_loop->timer = static_cast<int>(emscripten_set_timeout(&WakeOnTime, waitMs, nullptr));
}

void AfterFrame(void* = nullptr) {
    if (!g_loop || g_loop->ended || !g_loop->afterPending) return;
    g_loop->afterPending = false;
    int waitMs = 0;
    try {
        g_loop->loop.afterFrame(waitMs);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vesk: %s\n", e.what());
        End(2);
        return;
    }
    Sleep(waitMs);
}

void Frame() {
    if (!g_loop || g_loop->ended) return;
    // The browser's next frame came before the task after the last one: that comes first.
    if (g_loop->afterPending) AfterFrame();
    if (g_loop->ended || g_loop->asleep) return;
    int waitMs = 0;
    bool more = false;
    try {
        more = g_loop->loop.frame(waitMs);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vesk: %s\n", e.what());
        End(2);
        return;
    }
    if (!more) {
        End(0);
        return;
    }
    // What the frame itself pushed (SDL's own markers among them) is not news for the sleep.
    g_loop->inputSinceFrame = false;
    if (g_loop->loop.afterFrame) {
        // A task queued now runs once this animation frame's drawing has gone to the screen.
        g_loop->afterPending = true;
        emscripten_set_timeout(&AfterFrame, 0, nullptr);
        return;
    }
    Sleep(waitMs);
}

}  // namespace

void RunFrameLoop(Window*, FrameLoop loop) {
    g_loop = new BrowserLoop{std::move(loop)};
    SDL_AddEventWatch(&WakeOnEvent, nullptr);
    // At the display's pace; the call returns (no endless loop simulated), so main returns and
    // the runtime stays for the frames.
    emscripten_set_main_loop(&Frame, 0, 0);
}

}  // namespace engine
