#include "engine/player/Player.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include "engine/assets/AssetWatch.h"
#include "engine/assets/ResourcesStore.h"
#include "engine/assets/SceneDocuments.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/OpenAudioDevice.h"
#include "engine/core/Coverage.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Workers.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/platform/HostBridge.h"
#include "engine/platform/Platform.h"
#include "engine/platform/PlatformSession.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/player/CoverageFile.h"
#include "engine/platform/SimulatedHost.h"
#include "engine/player/EngineKinds.h"
#include "engine/player/ErrorEcho.h"
#include "engine/player/FrameLoop.h"
#include "engine/player/FramePacer.h"
#include "engine/player/Heap.h"
#include "engine/player/HostExitDialog.h"
#include "engine/player/IdleHeapTrim.h"
#include "engine/player/Options.h"
#include "engine/player/Script.h"
#include "engine/player/ScriptRunner.h"
#include "engine/render/CanvasRenderer.h"
#include "engine/render/sdl/SdlPresenter.h"
#include "engine/render/sdl/Window.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/UIInput.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A set-up that cannot go on; printed as one line, exit status 2.
struct SetUpError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

constexpr int kHeadlessWidth = 1920;
constexpr int kHeadlessHeight = 1080;

fs::path AssetsFolder(const PlayerOptions& o, const std::string& defaultAssets) {
    std::string folder = defaultAssets;
    if (const char* env = std::getenv("VESK_ASSETS"); env && *env) folder = env;
    if (o.assets) folder = *o.assets;
    const fs::path path(folder);
    std::error_code ec;
    if (!fs::exists(path, ec)) throw SetUpError("the assets folder " + path.string() + " does not exist");
    if (!fs::is_directory(path, ec)) throw SetUpError("the assets folder " + path.string() + " is not a folder");
    if (!fs::is_directory(path / "Resources", ec))
        throw SetUpError("the assets folder " + path.string() + " has no Resources folder");
    return path;
}

// The persistent-data folder is made when it is not there yet. One that is not a folder is a
// mistaken command line and stops the start; one that cannot be made or written still plays,
// with the stored preferences read and the changes kept in memory (PlayerPrefs says so in one
// line). Gives whether the folder can be written.
bool CheckDataFolder(const std::string& folder) {
    const fs::path path(folder);
    std::error_code ec;
    if (fs::exists(path, ec) && !fs::is_directory(path, ec))
        throw SetUpError("the persistent-data folder " + folder + " is not a folder");
    if (!fs::exists(path, ec) && !fs::create_directories(path, ec)) return false;
    return ::access(path.c_str(), W_OK | X_OK) == 0;
}

void ApplyPlatform(const PlayerOptions& o, const fs::path& assets) {
    Platform::ResetToDefaults();
    Platform::SetStreamingAssetsPath((assets / "StreamingAssets").string());
    if (o.data) Platform::SetPersistentDataPath(*o.data);
    if (o.platform) Platform::SetPlatform(ParseRuntimePlatform(*o.platform));
    if (o.screenWidth) Platform::SetScreenSize(*o.screenWidth, *o.screenHeight);
    if (o.orientation) Platform::SetOrientation(ParseScreenOrientation(*o.orientation));
    if (const auto& s = o.safeArea) Platform::SetSafeAreaInsets({(*s)[0], (*s)[1], (*s)[2], (*s)[3]});
}

void ApplyStore(const PlayerOptions& o, const fs::path& assets) {
    ResourcesStore& store = ResourcesStore::Instance();
    store.Reset();
    store.SetRoot(assets / "Resources");
    for (const std::string& overlay : o.overlays) {
        const fs::path resources = fs::path(overlay) / "Resources";
        std::error_code ec;
        if (!fs::is_directory(resources, ec)) throw SetUpError("the overlay " + overlay + " has no Resources folder");
        store.AddOverlay(resources);
    }
}

std::uint32_t SeedOf(const PlayerOptions& o) {
    if (o.seed) return *o.seed;
    // Headless runs repeat exactly; a player at the window gets a new game each time.
    if (o.headless) return 0;
    return static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// Mouse and touch both become pointer events, in drawing-area pixels; keys go to the
// engine's keyboard by SDL's name for them.
class InputForwarder {
public:
    InputForwarder(UIInput& input, Window& window) : m_input(input), m_window(window) {}

    void operator()(const SDL_Event& e) {
        switch (e.type) {
            case SDL_KEYDOWN:
                if (!e.key.repeat) Input::PostKey(SDL_GetKeyName(e.key.keysym.sym), true);
                break;
            case SDL_KEYUP: Input::PostKey(SDL_GetKeyName(e.key.keysym.sym), false); break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                    m_input.PointerDown(FromPoints(e.button.x, e.button.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                    m_input.PointerUp(FromPoints(e.button.x, e.button.y));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID) m_input.PointerMove(FromPoints(e.motion.x, e.motion.y));
                break;
            case SDL_MOUSEWHEEL:
                m_input.Wheel({static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)});
                break;
            case SDL_FINGERDOWN: m_input.PointerDown(FromUnit(e.tfinger.x, e.tfinger.y)); break;
            case SDL_FINGERUP: m_input.PointerUp(FromUnit(e.tfinger.x, e.tfinger.y)); break;
            case SDL_FINGERMOTION: m_input.PointerMove(FromUnit(e.tfinger.x, e.tfinger.y)); break;
            default: break;
        }
    }

private:
    glm::vec2 FromPoints(int x, int y) const { return InView(m_window.ToPixels(static_cast<float>(x), static_cast<float>(y))); }
    glm::vec2 FromUnit(float x, float y) const {
        return InView({x * static_cast<float>(m_window.pixelWidth()), y * static_cast<float>(m_window.pixelHeight())});
    }
    // The UI takes presses in the view's pixels, which a letterbox moves down the window.
    static glm::vec2 InView(glm::vec2 p) {
        Platform::DeviceToView(p.x, p.y);
        return p;
    }
    UIInput& m_input;
    Window& m_window;
};

struct Session {
    const PlayerOptions options;
    std::unique_ptr<Window> window;
    std::unique_ptr<SdlPresenter> presenter;
    std::unique_ptr<Engine> engine;
    UIInput input;
    AudioSystem audio;
    PhysicsSystem physics;
    std::unique_ptr<CanvasRenderer> renderer;
    std::unique_ptr<AssetWatch> watch;
    std::string startScene;  // empty: build index 0
    IdleHeapTrim heapTrim;

    explicit Session(const PlayerOptions& o) : options(o) {}

    void OpenDisplay() {
        if (options.headless) {
            // The offscreen presenter also gives layout the real font's measures, so a headless
            // run lays text out exactly as the window does.
            presenter = SdlPresenter::Headless(Platform::deviceWidth(), Platform::deviceHeight());
            return;
        }
        WindowOptions w;
        if (options.screenWidth) {
            w.width = *options.screenWidth;
            w.height = *options.screenHeight;
        }
        try {
            window = std::make_unique<Window>(w);
        } catch (const NoDisplayError& e) {
            throw SetUpError(std::string("cannot open a window: ") + e.what() + "; try --headless");
        } catch (const std::exception& e) {
            throw SetUpError(std::string("cannot open a window: ") + e.what());
        }
        presenter = std::make_unique<SdlPresenter>(*window);
    }

    void StartEngine() {
        engine = std::make_unique<Engine>();
        engine->AddSystem(&input);
        engine->AddSystem(&audio);
        engine->AddSystem(&physics);
        renderer = std::make_unique<CanvasRenderer>(*presenter);
        // Headless runs draw only when a screenshot asks for a frame.
        if (!options.headless) engine->AddSystem(renderer.get());
        if (options.watch) {
            // VESK_WATCH_POLL=1 compares the files on every frame instead of asking the system.
            const char* poll = std::getenv("VESK_WATCH_POLL");
            watch = std::make_unique<AssetWatch>(poll && *poll == '1' ? FileWatcher::Mode::Poll : FileWatcher::Mode::Notify);
            engine->AddSystem(watch.get());
            AssetWatch::SetCurrent(watch.get());
        }
    }

    void LoadFirstScene() {
        if (SceneManager::BuildList().empty()) throw SetUpError("the build list names no scene");
        if (startScene.empty())
            SceneManager::LoadScene(0);
        else
            SceneManager::LoadScene(startScene);
    }

    void Screenshot(const std::string& file) {
        renderer->Draw();
        presenter->SaveScreenshot(file);
    }

    PixelImage DrawWithoutText() {
        FrameDescription frame = renderer->Describe();
        std::erase_if(frame.commands, [](const DrawCommand& c) { return std::holds_alternative<TextDraw>(c.shape); });
        presenter->Present(frame);
        renderer->Forget();
        return presenter->ReadPixels();
    }

    ~Session() {
        AssetWatch::SetCurrent(nullptr);
        if (engine) {
            engine->RemoveSystem(renderer.get());
            engine->RemoveSystem(watch.get());
            engine.reset();
        }
    }
};

// The frames one turn of the loop runs while each loads a scene.
constexpr int kLoadsInOneTurn = 3;
// The least time a frame gives the work off the frame, however long the frame took.
constexpr double kLeastSlice = 0.004;
// How long a script plays at its own pace before the frame loop's next turn.
constexpr std::chrono::milliseconds kScriptSlice{12};

// Plays at the window until the player quits; `ended` runs after the last frame. In the browser
// this returns before the first frame (see FrameLoop.h): the frames own the session.
void PlayWindow(const std::shared_ptr<Session>& session, std::chrono::steady_clock::time_point launched,
                std::function<void(int)> ended) {
    session->LoadFirstScene();
    using Clock = std::chrono::steady_clock;
    struct State {
        std::shared_ptr<Session> s;
        InputForwarder forward;
        Clock::time_point last = Clock::now();
        bool reported = false;
    };
    auto state = std::make_shared<State>(State{session, InputForwarder(session->input, *session->window)});
    // VESK_REPORT_STARTUP=1 prints how long the launch took to the first drawn frame.
    const char* report = std::getenv("VESK_REPORT_STARTUP");
    state->reported = !(report && *report == '1');
    FrameLoop loop;
    loop.forward = [state](const SDL_Event& e) { state->forward(e); };
    loop.ended = std::move(ended);
    loop.frame = [state, launched](int&) {
        Session& s = *state->s;
        // A scene loaded at the end of a frame is drawn by the next one, which runs at once, in
        // this same turn, rather than a frame's sleep later (in the browser: at the next
        // animation frame): the click or the start that loaded it waits for that frame. A few at
        // most, should every frame load one.
        for (int loads = 0;; ++loads) {
            if (Platform::quitRequested()) return false;
            s.window->PumpEvents(std::ref(state->forward));
            if (Platform::quitRequested()) return false;
            const auto now = Clock::now();
            const double dt = std::chrono::duration<double>(now - state->last).count();
            state->last = now;
            const std::uint64_t loadsBefore = s.engine->scenesLoaded();
            s.engine->Tick(dt);
            s.heapTrim.Frame(s.renderer->frameChanged());
            if (!state->reported && s.renderer->framesPresented() > 0 && s.engine->clock().frame >= 2) {
                state->reported = true;
                const double ms = std::chrono::duration<double, std::milli>(Clock::now() - launched).count();
                std::fprintf(stderr, "vesk: first frame drawn %.1f ms after launch\n", ms);
            }
            if (s.engine->scenesLoaded() == loadsBefore || loads >= kLoadsInOneTurn) break;
        }
        return true;
    };
    loop.afterFrame = [state](int& waitMs) {
        Session& s = *state->s;
        const auto now = state->last;
        // Unchanged frames return at once even with vsync: sleep out the rest of the frame,
        // waking early for input. While the screen stands still and nothing is due, sleep on
        // until the next due thing, but no longer than a frame may count as game time, so game
        // time keeps up with the clock.
        constexpr double kFrame = 1.0 / 60.0;
        // Work off the frame that has no threads of its own (the browser's) runs in what is left
        // of the frame's time; while some is left to do, the next frame comes without a wait.
        const double used = std::chrono::duration<double>(Clock::now() - now).count();
        const auto budget = std::chrono::duration<double>(std::max(kFrame - used, kLeastSlice));
        if (workers::RunSlices(std::chrono::duration_cast<Clock::duration>(budget))) return;
        const double spent = std::chrono::duration<double>(Clock::now() - now).count();
        if (!s.renderer->frameChanged() || !s.window->vsync()) {
            double rest = kFrame;
            if (!s.renderer->frameChanged())
                rest = std::clamp(s.engine->IdleFor(), kFrame, static_cast<double>(s.engine->clock().maxDelta));
            const int wait = static_cast<int>((rest - spent) * 1000.0);
            if (wait > 0) {
                s.heapTrim.BeforeSleep(std::chrono::milliseconds(wait));
                waitMs = wait;
            }
        }
    };
    RunFrameLoop(session->window.get(), std::move(loop));
}

// Plays the script, one frame each time the frame loop asks (see FrameLoop.h); `ended` runs
// with the exit status once it has ended. In the browser this returns before the first frame.
void PlayScript(const std::shared_ptr<Session>& session, Script script, std::function<void(int)> ended) {
    struct State {
        std::shared_ptr<Session> session;
        // Without it game time runs as fast as frames are made: a script of minutes of play
        // takes seconds, which tests want and a measure of what a player meets does not.
        FramePacer pacer;
        std::unique_ptr<ScriptRunner> runner;
    };
    auto state = std::make_shared<State>(State{session, FramePacer(session->options.frameTime), nullptr});
    // The runner, and with it these functions, lives in `state`, which holds the session.
    ScriptHost host;
    host.frameTime = session->options.frameTime;
    host.setUp = [&s = *session](const std::string& command, const std::vector<std::string>& args) {
        if (command == "screen") {
            const ScreenSize size = ParseScreenSize(args);
            Platform::SetScreenSize(size.width, size.height);
        } else if (command == "orientation") {
            Platform::SetOrientation(ParseScreenOrientation(args[0]));
        } else if (command == "safe-area") {
            Platform::SetSafeAreaInsets({std::stoi(args[0]), std::stoi(args[1]), std::stoi(args[2]), std::stoi(args[3])});
        } else if (command == "platform") {
            Platform::SetPlatform(ParseRuntimePlatform(args[0]));
        } else if (command == "host") {
            Host::Set(MakeHost(args[0]));
        } else if (command == "seed") {
            Random::InitState(static_cast<std::uint32_t>(std::stoul(args[0])));
        } else if (command == "start") {
            if (SceneManager::BuildIndexOf(args[0]) < 0)
                throw std::invalid_argument("no scene named \"" + args[0] + "\" in the build list");
            s.startScene = args[0];
        }
    };
    host.beforeFirstFrame = [&s = *session] {
        if (s.options.headless) s.presenter = SdlPresenter::Headless(Platform::deviceWidth(), Platform::deviceHeight());
        s.StartEngine();
        platform_session::Started();
        s.LoadFirstScene();
        s.engine->Tick(s.options.frameTime);
    };
    host.frame = [&s = *session, &pacer = state->pacer] {
        if (s.options.realTime) {
            s.heapTrim.BeforeSleep(pacer.TimeToFrame());
            pacer.WaitForFrame();
        }
        if (s.window) s.window->PumpEvents();
        s.engine->Tick(s.options.frameTime);
        workers::RunSlices(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(kLeastSlice)));
        s.heapTrim.Frame(s.renderer->frameChanged());
    };
    host.screenshot = [&s = *session](const std::string& file) { s.Screenshot(file); };
    host.drawWithoutText = [&s = *session] { return s.DrawWithoutText(); };
    state->runner = std::make_unique<ScriptRunner>(std::move(script), std::move(host));
    FrameLoop loop;
    // At a player's pace, a frame each time the loop asks; else as many as fit in a slice of the
    // loop's frame, so a script plays fast as on the desktop and the browser still gets its turn
    // (input, drawing) once a frame.
    loop.frame = [state, realTime = session->options.realTime](int&) {
        if (realTime) return state->runner->Step();
        const auto end = std::chrono::steady_clock::now() + kScriptSlice;
        do {
            if (!state->runner->Step()) return false;
        } while (std::chrono::steady_clock::now() < end);
        return true;
    };
    loop.ended = [state, ended = std::move(ended)](int status) { ended(status != 0 ? status : state->runner->status()); };
    RunFrameLoop(session->window.get(), std::move(loop));
}

// What the run reached joins the coverage file, whatever its checks said.
int WithCoverage(const PlayerOptions& o, int status) {
    if (o.coverage) CoverageFile::Merge(*o.coverage, Coverage::Marked());
    return status;
}

}  // namespace

int RunPlayer(const std::vector<std::string>& args, const std::function<void()>& registerModule,
              const std::string& defaultAssets) {
    const auto launched = std::chrono::steady_clock::now();
    TuneHeapForPictures();
    // Outlives the session, so that errors of its last calls are shown too.
    auto echo = std::make_shared<const ErrorEcho>();
    try {
        const PlayerOptions o = ParsePlayerOptions(args);
        if (o.help) {
            std::fputs(PlayerUsage(), stdout);
            return 0;
        }
        if (o.version) {
            std::printf("vesk %s\n", VESK_PLAYER_VERSION);
            return 0;
        }
        std::optional<Script> script;
        if (o.script) script = Script::Load(*o.script);

        const fs::path assets = AssetsFolder(o, defaultAssets);
        const bool dataWritable = !o.data || CheckDataFolder(*o.data);
        ApplyPlatform(o, assets);
        if (!dataWritable) PlayerPrefs::Open();
        if (o.headless && !o.screenWidth) Platform::SetScreenSize(kHeadlessWidth, kHeadlessHeight);
        ApplyStore(o, assets);
        Random::InitState(SeedOf(o));
        RegisterEngineKinds();
        registerModule();
        SceneDocuments::InstallBuildList(assets);
        SimulatedHost::SetExitDialog(&HostExitDialog::Show);
        Host::Set(o.host == "simulated" ? std::make_unique<SimulatedHost>(o.adMode.value_or(true)) : MakeHost(o.host));

        Coverage::Reset();
        Coverage::SetRecording(o.coverage.has_value());
        // The window first: without a display the one line saying so comes before the sound
        // libraries have probed their devices aloud.
        auto shared = std::make_shared<Session>(o);
        Session& session = *shared;
        if (!o.headless) session.OpenDisplay();
        AudioDevice::Set(OpenAudioDevice(!o.headless));
        if (script) {
            const auto status = std::make_shared<int>(0);
            PlayScript(shared, std::move(*script), [o, echo, status](int ended) {
                *status = WithCoverage(o, ended);
                platform_session::Ended(ended);
            });
            return *status;
        }
        if (o.headless) session.OpenDisplay();
        session.StartEngine();
        if (o.headless) {
            // Nothing to play without a window or a script: load the first scene, run one
            // frame, and say so.
            session.LoadFirstScene();
            session.engine->Tick(o.frameTime);
            std::fprintf(stderr, "vesk: no script: loaded the scene \"%s\", ran one frame and stopped (--script FILE plays one)\n",
                         SceneManager::GetActiveScene().name().c_str());
            return 0;
        }
        const auto status = std::make_shared<int>(0);
        platform_session::Started();
        PlayWindow(shared, launched, [o, echo, status](int ended) {
            *status = WithCoverage(o, ended);
            platform_session::Ended(ended);
        });
        return *status;
    } catch (const OptionError& e) {
        std::fprintf(stderr, "vesk: %s\n", e.what());
    } catch (const ScriptError& e) {
        std::fprintf(stderr, "vesk: %s\n", e.what());
    } catch (const SetUpError& e) {
        std::fprintf(stderr, "vesk: %s\n", e.what());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vesk: %s\n", e.what());
    }
    platform_session::Ended(2);
    return 2;
}

}  // namespace engine
