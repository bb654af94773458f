/*
 * Opens an SDL window with a hardware or software renderer and keeps the rest of the engine in
 * step with it. The constructor settles on a driver and a renderer, then records what SDL really
 * gave. After that, events enter through PumpEvents or WaitEvents, and both hand them to Handle,
 * which updates the screen size, the lost-content flag and the device reset count before passing
 * the event on. TakeContentLost reads that flag and clears it, so one loss is reported once
 * however many events raised it.
 */
#include "engine/render/sdl/Window.h"

#include <cstring>

#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/render/sdl/Display.h"
#include "engine/sdl/SdlError.h"

namespace engine {
namespace {

bool WantsHardware(WindowOptions::Renderer choice) {
    switch (choice) {
        case WindowOptions::Renderer::Hardware: return true;
        case WindowOptions::Renderer::Software: return false;
        case WindowOptions::Renderer::Automatic: return display::HasGpu();
    }
    // Reached only by a value outside the enum, which then counts as software.
    return false;
}

}  // namespace

Window::Window(const WindowOptions& options) {
    if (options.width <= 0 || options.height <= 0)
        throw std::invalid_argument("a window needs a positive size, not " + std::to_string(options.width) + "x" +
                                    std::to_string(options.height));
    // With neither an X display nor a Wayland one named, SDL would only find out after its
    // drivers have complained on the terminal; a driver asked for by name goes ahead.
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);  // the hint, or else the environment
    // An empty driver name counts as none asked for, so it doesn't get past this check.
    if (const std::string why = display::WhyNoDisplay(); !why.empty() && !(asked && *asked)) throw NoDisplayError(why);
    const bool hardware = WantsHardware(options.renderer);
    // SDL otherwise backs a software window's framebuffer with an accelerated renderer, which
    // loads the whole GL stack for nothing.
    if (!hardware) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw SdlError("cannot start SDL's video");
    m_videoStarted = true;
    try {
        // With no display SDL falls back to drawing nowhere; a window nobody can see is no
        // window, unless the user asked for that driver by name.
        const char* driver = SDL_GetCurrentVideoDriver();
        const bool invisible = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
        // Thrown inside the try, so the video subsystem just started is shut down again on the way
        // out.
        if (invisible && !(asked && *asked)) throw NoDisplayError("there is no display to open a window on");
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        m_window.reset(SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        options.width, options.height, flags));
        if (!m_window) throw SdlError("cannot open the window \"" + options.title + "\"");

        if (hardware) {
            Uint32 rendererFlags = SDL_RENDERER_ACCELERATED;
            if (options.vsync) rendererFlags |= SDL_RENDERER_PRESENTVSYNC;
            m_renderer.reset(SDL_CreateRenderer(m_window.get(), -1, rendererFlags));
            // A failed hardware renderer is logged, not fatal: m_renderer stays null and the
            // software attempt below takes over. The hint, skipped earlier because hardware was
            // wanted, has to be set now.
            if (!m_renderer) {
                Log::Error(SdlError("no hardware renderer, drawing in software").what());
                SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            }
        }
        if (!m_renderer) m_renderer.reset(SDL_CreateRenderer(m_window.get(), -1, SDL_RENDERER_SOFTWARE));
        if (!m_renderer) throw SdlError("cannot make a renderer for the window");
    } catch (...) {
        // A constructor that throws never gets its destructor run, so the cleanup is repeated
        // here. The handles are reset by hand because the members would otherwise be destroyed
        // only after SDL's video had quit.
        m_renderer.reset();
        m_window.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw;
    }

    SDL_RendererInfo info{};
    SDL_GetRendererInfo(m_renderer.get(), &info);
    // Asks the renderer itself, since the fallback may have made a software one although hardware
    // was wanted.
    m_software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    // The software renderer claims vsync, but its window update never waits for the display.
    m_vsync = !m_software && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    UpdateScreenSize();
}

Window::~Window() {
    // The renderer draws into the window and the window needs the video subsystem, so they go in
    // that order; left to the members' own destruction, both would outlive the subsystem.
    m_renderer.reset();
    m_window.reset();
    if (m_videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int Window::pixelWidth() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(m_renderer.get(), &w, &h);
    return w;
}

int Window::pixelHeight() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(m_renderer.get(), &w, &h);
    return h;
}

glm::vec2 Window::ToPixels(float x, float y) const {
    int pointsW = 0, pointsH = 0;
    SDL_GetWindowSize(m_window.get(), &pointsW, &pointsH);
    // A window without a size would divide by zero, so the point comes back unscaled. Otherwise,
    // 1280 points across 2560 pixels turn x = 100 into 200.
    if (pointsW <= 0 || pointsH <= 0) return {x, y};
    return {x * static_cast<float>(pixelWidth()) / static_cast<float>(pointsW),
            y * static_cast<float>(pixelHeight()) / static_cast<float>(pointsH)};
}

void Window::PumpEvents(const EventHandler& forward) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) Handle(event, forward);
}

void Window::WaitEvents(int timeoutMs, const EventHandler& forward) {
    SDL_Event event;
    // Takes at most one event off the queue; PumpEvents drains the rest. A timeout of zero or less
    // doesn't wait at all.
    if (timeoutMs > 0 && SDL_WaitEventTimeout(&event, timeoutMs)) Handle(event, forward);
    PumpEvents(forward);
}

bool Window::fullscreen() const {
    // The desktop flag is several bits that include the plain fullscreen bit, so all of them are
    // compared; a non-zero test would also match exclusive fullscreen.
    return (SDL_GetWindowFlags(m_window.get()) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void Window::SetFullscreen(bool on) {
    if (SDL_SetWindowFullscreen(m_window.get(), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        Log::Error(SdlError(on ? "cannot go fullscreen" : "cannot leave fullscreen").what());
    UpdateScreenSize();
    m_contentLost = true;
}

bool Window::TakeContentLost() {
    const bool lost = m_contentLost;
    m_contentLost = false;
    return lost;
}

void Window::Handle(const SDL_Event& event, const EventHandler& forward) {
    switch (event.type) {
        case SDL_QUIT:
            Platform::Quit();
            break;
        case SDL_WINDOWEVENT:
            // Leaves only the switch: another window's event changes nothing here but is still
            // forwarded.
            if (event.window.windowID != SDL_GetWindowID(m_window.get())) break;
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) UpdateScreenSize();
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                event.window.event == SDL_WINDOWEVENT_RESTORED)
                m_contentLost = true;
            break;
        case SDL_RENDER_DEVICE_RESET:
            ++m_deviceResets;
            m_contentLost = true;
            break;
        case SDL_RENDER_TARGETS_RESET:
            m_contentLost = true;
            break;
        case SDL_KEYDOWN:
            if (event.key.keysym.sym == SDLK_F11) {
                // Holding F11 sends repeats, which are swallowed without toggling again. The
                // return keeps the key press from `forward`, though its release still goes there.
                if (!event.key.repeat) SetFullscreen(!fullscreen());
                return;
            }
            break;
        default:
            break;
    }
    if (forward) forward(event);
}

void Window::UpdateScreenSize() {
    const int w = pixelWidth();
    const int h = pixelHeight();
    // An empty drawing area is not reported, so Platform keeps the last usable size.
    if (w > 0 && h > 0) Platform::SetScreenSize(w, h);
}

}  // namespace engine
