#pragma once
#include <functional>
#include <stdexcept>
#include <string>

#include <glm/vec2.hpp>

#include "engine/sdl/SdlHandles.h"

namespace engine {

// No display to show a window on; what() says why.
class NoDisplayError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct WindowOptions {
    enum class Renderer {
        // Hardware when the machine has a GPU render node, else software.
        Automatic,
        Hardware,
        Software,
    };

    std::string title = "Vesk";
    int width = 1280;  // in screen points; a high-DPI screen gives more pixels
    int height = 720;
    bool fullscreen = false;
    Renderer renderer = Renderer::Automatic;
    bool vsync = true;
};

// The program's window and the renderer that draws into it. It keeps engine::Platform's screen
// size equal to its drawing area in pixels, toggles desktop fullscreen on F11, records a quit
// request on close, and notes when the shown frame was lost so the next one gets drawn.
class Window {
public:
    using EventHandler = std::function<void(const SDL_Event&)>;

    // Throws std::invalid_argument for a non-positive size, std::runtime_error when SDL cannot
    // open the window or any renderer for it.
    explicit Window(const WindowOptions& options = {});
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* handle() const { return m_window.get(); }
    SDL_Renderer* renderer() const { return m_renderer.get(); }
    bool software() const { return m_software; }
    bool vsync() const { return m_vsync; }
    // The drawing area in pixels.
    int pixelWidth() const;
    int pixelHeight() const;
    // SDL reports pointer positions in screen points; the UI works in pixels, which differ on
    // a high-DPI screen.
    glm::vec2 ToPixels(float x, float y) const;

    // Handles every pending event; each one (F11 aside) then goes on to `forward`, the input's.
    void PumpEvents(const EventHandler& forward = {});
    // Waits up to `timeoutMs` for an event, then handles what is pending like PumpEvents. This
    // is how an idle loop sleeps out its frame and still answers input at once.
    void WaitEvents(int timeoutMs, const EventHandler& forward = {});

    bool fullscreen() const;
    void SetFullscreen(bool on);

    // True once after the shown frame was lost (uncovered, resized, render targets reset).
    bool TakeContentLost();
    // Counts render device resets, after which every texture must be made again.
    int deviceResets() const { return m_deviceResets; }

private:
    void Handle(const SDL_Event& event, const EventHandler& forward);
    void UpdateScreenSize();

    bool m_videoStarted = false;
    WindowPtr m_window;
    RendererPtr m_renderer;
    bool m_software = false;
    bool m_vsync = false;
    bool m_contentLost = true;
    int m_deviceResets = 0;
};

}  // namespace engine
