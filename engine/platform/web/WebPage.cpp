// The page the program runs in (engine/platform/web/page/) takes part in the run: it loads the
// program, holds the canvas, and is the host activity. What the page and the program say to
// each other goes through the functions here: the program calls the page's Module.veskPage,
// the page calls the functions exported at the end.
#include "engine/platform/PlatformSession.h"

#include <SDL.h>
#include <emscripten.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/ErrorBoundary.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/platform/AppBackground.h"
#include "engine/platform/HostBridge.h"
#include "engine/platform/HostMessages.h"
#include "engine/platform/Platform.h"
#include "engine/platform/NoHost.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/web/PageHost.h"

EM_JS(void, vesk_page_started, (), { Module.veskPage.started(); });
EM_JS(void, vesk_page_ended, (int status), { Module.veskPage.ended(status); });
EM_JS(void, vesk_page_data_written, (), { Module.veskPage.dataWritten(); });
EM_JS(void, vesk_page_landscape_only, (int letterboxed), { Module.veskPage.landscapeOnly(!!letterboxed); });
// Why the browser's storage cannot keep the data folder, as the page found at its start; an
// empty string when it can. The caller frees the text.
EM_JS(char*, vesk_page_storage_problem, (), {
    const why = Module.veskPage.storageProblem() || "";
    const size = lengthBytesUTF8(why) + 1;
    const text = _malloc(size);
    stringToUTF8(why, text, size);
    return text;
});

namespace engine {
namespace {

// What the page shows over the game, followed at the end of every frame.
class PageFrames final : public FrameSystem {
public:
    void EndUpdate() override {
        const bool letterboxed = Platform::letterboxedForLandscape();
        if (letterboxed == m_letterboxed) return;
        m_letterboxed = letterboxed;
        vesk_page_landscape_only(letterboxed ? 1 : 0);
    }

private:
    bool m_letterboxed = false;
};

PageFrames& Frames() {
    static PageFrames frames;
    return frames;
}

// The frame loop sleeps while the screen stands still and wakes for SDL's events; a call from the
// page is one more reason to wake, so it comes as an event of its own.
void Wake() {
    SDL_Event event{};
    event.type = SDL_USEREVENT;
    SDL_PushEvent(&event);
}

}  // namespace

void platform_session::Started() {
    // A script that set up a host of its own keeps it.
    if (dynamic_cast<NoHost*>(&Host::Current())) Host::Set(std::make_unique<web::PageHost>());
    char* problem = vesk_page_storage_problem();
    const std::string why(problem);
    free(problem);
    if (!why.empty()) PlayerPrefs::KeepInMemory(why);
    else PlayerPrefs::SetWrittenHook([] { vesk_page_data_written(); });
    if (Engine::Exists()) Engine::Current().AddSystem(&Frames());
    vesk_page_started();
}

void platform_session::Ended(int status) {
    if (Engine::Exists()) Engine::Current().RemoveSystem(&Frames());
    vesk_page_ended(status);
}

}  // namespace engine

// What the page calls, between frames (the browser runs both on one thread). An error in one
// is the engine's to show, as a caught error; it never reaches the page's JavaScript, which
// would take it for the program stopping.
extern "C" {

// A host message for the next frame: call `method` with `arg` on the active object `object`.
EMSCRIPTEN_KEEPALIVE void vesk_page_send(const char* object, const char* method, const char* arg) {
    engine::Guard("page", [&] { engine::HostMessages::Post({object, method, arg}); });
    engine::Wake();
}

// Whether an active object of that name is there now, so a host can wait for the one it
// talks to before it sends.
EMSCRIPTEN_KEEPALIVE int vesk_page_has_object(const char* name) {
    bool there = false;
    engine::Guard("page", [&] { there = engine::Engine::Exists() && engine::GameObject::Find(name); });
    return there ? 1 : 0;
}

// The browser's or the phone's back button: the same "back" as Escape.
EMSCRIPTEN_KEEPALIVE void vesk_page_back() {
    if (!engine::Engine::Exists()) return;
    engine::Input::PostKey("AC Back", true);
    engine::Input::PostKey("AC Back", false);
    engine::Wake();
}

EMSCRIPTEN_KEEPALIVE void vesk_page_background(int hidden) {
    engine::Guard("page", [&] { engine::AppBackground::Set(hidden != 0); });
    engine::Wake();
}

// The CSS safe-area insets in drawing pixels; the page sends them at start and on every resize.
EMSCRIPTEN_KEEPALIVE void vesk_page_safe_area(int left, int top, int right, int bottom) {
    engine::Guard("page", [&] { engine::Platform::SetSafeAreaInsets({left, top, right, bottom}); });
    engine::Wake();
}

// The host let the player go (its farewell shown): the app quits as the desktop's does.
EMSCRIPTEN_KEEPALIVE void vesk_page_quit() {
    engine::Platform::Quit();
    engine::Wake();
}

// The browser refused to keep the data folder after all (its storage full): the preferences
// stay in memory for the rest of the run.
EMSCRIPTEN_KEEPALIVE void vesk_page_storage_failed(const char* why) {
    engine::PlayerPrefs::SetWrittenHook({});
    engine::Guard("page", [&] { engine::PlayerPrefs::KeepInMemory(why); });
}

}  // extern "C"
