/*
 * Opens windows on a video driver without a display and checks their size, their event handling
 * and the frame read back through a presenter. The driver hint is set before each test creates its
 * window. Events are pushed into SDL's queue and take effect when the window pumps them. Screen
 * size and the quit request live in the static Platform, which is reset after each test.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "RenderImages.h"
#include "engine/platform/Platform.h"
#include "engine/render/sdl/SdlPresenter.h"
#include "engine/render/sdl/Window.h"

namespace {

using render_test::PixelIs;

// SDL's dummy video driver: a real window and window framebuffer, with nothing on screen.
class WindowTest : public ::testing::Test {
protected:
    // Override priority makes the hint win over a driver set in the environment.
    void SetUp() override { SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE); }
    void TearDown() override { engine::Platform::ResetToDefaults(); }

    static engine::WindowOptions Options() {
        engine::WindowOptions options;
        options.width = 160;
        options.height = 120;
        options.renderer = engine::WindowOptions::Renderer::Software;
        return options;
    }
    // SDL_PushEvent copies the event into its queue, so a caller's local event may go out of
    // scope; the cast only satisfies its non-const parameter.
    static void Push(const SDL_Event& event) { SDL_PushEvent(const_cast<SDL_Event*>(&event)); }
};

TEST_F(WindowTest, StatesItsSizeAndReadsBackTheLastFrameShown) {
    engine::Window window(Options());
    EXPECT_TRUE(window.software());
    EXPECT_FALSE(window.vsync());  // a software window update never waits for the display
    EXPECT_EQ(engine::Platform::screenWidth(), window.pixelWidth());
    EXPECT_EQ(engine::Platform::screenHeight(), window.pixelHeight());

    engine::SdlPresenter presenter(window);
    presenter.BeginFrame(engine::Color::Black());
    presenter.FillRect({10, 10, 30, 30}, {0, 1, 0, 1}, {});
    presenter.EndFrame();
    const engine::PixelImage image = presenter.ReadPixels();
    EXPECT_EQ(image.width, window.pixelWidth());
    EXPECT_TRUE(PixelIs(image, 20, 20, 0, 255, 0));
    EXPECT_TRUE(PixelIs(image, 60, 20, 0, 0, 0));
}

TEST_F(WindowTest, HandlesItsOwnEventsAndForwardsTheRest) {
    engine::Window window(Options());
    window.PumpEvents();  // the window's own news of its opening
    ASSERT_TRUE(window.TakeContentLost());  // nothing was shown yet
    // Taking the flag also clears it, so the second call finds nothing.
    EXPECT_FALSE(window.TakeContentLost());

    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_F11;
    Push(key);
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    Push(click);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);

    std::vector<Uint32> forwarded;
    // Events reach the callback in the order they were pushed.
    window.PumpEvents([&](const SDL_Event& e) { forwarded.push_back(e.type); });
    EXPECT_EQ(forwarded, (std::vector<Uint32>{SDL_MOUSEBUTTONDOWN, SDL_QUIT}));  // F11 is the window's
    EXPECT_TRUE(window.fullscreen());
    // Set again by the switch to fullscreen, after being taken above.
    EXPECT_TRUE(window.TakeContentLost());
    // The quit event does both: it is forwarded and it marks the platform as quitting.
    EXPECT_TRUE(engine::Platform::quitRequested());
}

TEST_F(WindowTest, ANonPositiveSizeIsRefused) {
    engine::WindowOptions options = Options();
    options.height = 0;
    // The braces matter: with parentheses the statement would declare a variable named options
    // instead of constructing a window from it.
    EXPECT_THROW(engine::Window{options}, std::invalid_argument);
}

}  // namespace
