/*
 * Keeps the stated facts about the device in one static PlatformState and works out the rest from
 * them on each call. The view comes first: viewArea gives the whole screen or a landscape band,
 * and the screen size, orientation, safe area and pointer conversion follow from it. As none of
 * these results is stored, a new screen size or landscape setting shows in the next call. Only the
 * persistent data path is worked out once and kept, together with whether its folder has been
 * made.
 */
#include "engine/platform/Platform.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace engine {
namespace {

struct PlatformState {
    RuntimePlatform platform = RuntimePlatform::Desktop;
    int deviceWidth = 1920;
    int deviceHeight = 1080;
    bool landscapeOnly = false;
    std::optional<ScreenOrientation> orientation;  // none: follow the screen's shape
    Platform::Insets safeArea;
    std::string streamingAssetsPath;
    // Empty means "the default, not yet worked out".
    std::string persistentDataPath;
    // Belongs to the path above: it must go back to false whenever that path changes, or the new
    // folder would not be made.
    bool persistentDataPathMade = false;
    bool quitRequested = false;
};

PlatformState& State() {
    static PlatformState state;
    return state;
}

// Pairs enum values with their names so that one table serves both directions. Both searches are
// linear and throw when nothing matches, so an enumerator left out of its table cannot be parsed
// and makes Format throw.
template <class Enum, std::size_t N>
struct NameTable {
    const char* what;
    std::array<std::pair<Enum, std::string_view>, N> names;

    Enum Parse(std::string_view text) const {
        for (const auto& [value, name] : names)
            if (name == text) return value;
        // The list of valid names is built from the table itself, so the message stays right when
        // an entry is added.
        std::string message = "unknown " + std::string(what) + " \"" + std::string(text) + "\"; valid names: ";
        for (std::size_t i = 0; i < N; ++i) {
            if (i > 0) message += ", ";
            message += names[i].second;
        }
        throw std::invalid_argument(message);
    }

    std::string_view Format(Enum value) const {
        for (const auto& [v, name] : names)
            if (v == value) return name;
        throw std::invalid_argument("unknown " + std::string(what) + " value " +
                                    std::to_string(static_cast<int>(value)));
    }
};

// The count must equal the number of entries: a larger one still compiles, but fills up with an
// empty name that Parse would accept for the enum's zero value.
constexpr NameTable<RuntimePlatform, 4> kPlatformNames{
    "platform",
    {{{RuntimePlatform::Android, "android"},
      {RuntimePlatform::Editor, "editor"},
      {RuntimePlatform::EditorWindows, "editor-windows"},
      {RuntimePlatform::Desktop, "desktop"}}}};

constexpr NameTable<ScreenOrientation, 6> kOrientationNames{
    "screen orientation",
    {{{ScreenOrientation::Portrait, "portrait"},
      {ScreenOrientation::PortraitUpsideDown, "portrait-upside-down"},
      {ScreenOrientation::LandscapeLeft, "landscape-left"},
      {ScreenOrientation::LandscapeRight, "landscape-right"},
      {ScreenOrientation::AutoRotation, "auto-rotation"},
      {ScreenOrientation::Unknown, "unknown"}}}};

// An unset variable and an empty one both give an empty string, so the callers need only one test.
std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string DefaultPersistentDataPath() {
    // The XDG rules say a relative XDG_DATA_HOME is to be ignored like an unset one.
    const std::string xdg = EnvironmentValue("XDG_DATA_HOME");
    if (!xdg.empty() && std::filesystem::path(xdg).is_absolute()) return (std::filesystem::path(xdg) / "vesk").string();
    const std::string home = EnvironmentValue("HOME");
    if (home.empty())
        throw std::runtime_error("no folder for persistent data: neither XDG_DATA_HOME nor HOME is set");
    return (std::filesystem::path(home) / ".local" / "share" / "vesk").string();
}

}  // namespace

RuntimePlatform ParseRuntimePlatform(std::string_view name) { return kPlatformNames.Parse(name); }
std::string_view ToString(RuntimePlatform platform) { return kPlatformNames.Format(platform); }
ScreenOrientation ParseScreenOrientation(std::string_view name) { return kOrientationNames.Parse(name); }
std::string_view ToString(ScreenOrientation orientation) { return kOrientationNames.Format(orientation); }

RuntimePlatform Platform::platform() { return State().platform; }
void Platform::SetPlatform(RuntimePlatform platform) { State().platform = platform; }

bool Platform::isEditor() {
    return State().platform == RuntimePlatform::Editor || State().platform == RuntimePlatform::EditorWindows;
}

int Platform::screenWidth() { return viewArea().width; }
int Platform::screenHeight() { return viewArea().height; }
int Platform::deviceWidth() { return State().deviceWidth; }
int Platform::deviceHeight() { return State().deviceHeight; }

void Platform::SetScreenSize(int width, int height) {
    // Checked before either value is stored, so a refused size leaves the old one whole.
    if (width <= 0 || height <= 0)
        throw std::invalid_argument("screen size must be positive, got " + std::to_string(width) + "x" +
                                    std::to_string(height));
    State().deviceWidth = width;
    State().deviceHeight = height;
}

void Platform::SetLandscapeOnly(bool on) { State().landscapeOnly = on; }
bool Platform::landscapeOnly() { return State().landscapeOnly; }

bool Platform::letterboxedForLandscape() {
    const PlatformState& s = State();
    // A square screen is not letterboxed, as only a height greater than the width counts as
    // upright.
    return s.landscapeOnly && s.deviceHeight > s.deviceWidth;
}

Platform::PixelArea Platform::viewArea() {
    const PlatformState& s = State();
    if (!letterboxedForLandscape()) return {0, 0, s.deviceWidth, s.deviceHeight};
    // The landscape reference shape, as wide as the screen.
    const int height = std::max(1, static_cast<int>(std::lround(s.deviceWidth * 9.0 / 16.0)));
    // Half of what the band leaves free goes above it. On a 1080x1920 screen the height is 607.5
    // rounded to 608, and y is (1920 - 608) / 2 = 656, so the view is {0, 656, 1080, 608}.
    return {0, (s.deviceHeight - height) / 2, s.deviceWidth, height};
}

// Shifts without scaling, since view and device pixels are the same size. With the view at y =
// 656, a press at device y 700 becomes 44, and one at 600 becomes -56, on the bar above.
void Platform::DeviceToView(float& x, float& y) {
    const PixelArea view = viewArea();
    x -= static_cast<float>(view.x);
    y -= static_cast<float>(view.y);
}

ScreenOrientation Platform::orientation() {
    const PlatformState& s = State();
    // Comes before the fixed orientation: the game is laid out on a landscape band then, whatever
    // SetOrientation said. The fixed value is kept and counts again once the letterbox ends.
    if (letterboxedForLandscape()) return ScreenOrientation::LandscapeLeft;
    if (s.orientation) return *s.orientation;
    // A square screen counts as landscape.
    return s.deviceHeight > s.deviceWidth ? ScreenOrientation::Portrait : ScreenOrientation::LandscapeLeft;
}
void Platform::SetOrientation(ScreenOrientation orientation) { State().orientation = orientation; }
void Platform::FollowScreenShape() { State().orientation.reset(); }

bool Platform::isPortrait() {
    const ScreenOrientation o = orientation();
    return o == ScreenOrientation::Portrait || o == ScreenOrientation::PortraitUpsideDown;
}

const Platform::Insets& Platform::safeAreaInsets() { return State().safeArea; }

void Platform::SetSafeAreaInsets(Insets insets) {
    if (insets.left < 0 || insets.top < 0 || insets.right < 0 || insets.bottom < 0)
        throw std::invalid_argument("safe-area insets must not be negative, got " + std::to_string(insets.left) + "," +
                                    std::to_string(insets.top) + "," + std::to_string(insets.right) + "," +
                                    std::to_string(insets.bottom));
    State().safeArea = insets;
}

// Insets are measured from the device's edges but the result from the view's top left, so each
// inset first loses the part that falls on a bar.
Platform::PixelArea Platform::safeArea() {
    const PlatformState& s = State();
    const PixelArea view = viewArea();
    // What the insets cover of the view: a bar may take all of a notch.
    const int coverLeft = std::max(0, s.safeArea.left - view.x);
    const int coverTop = std::max(0, s.safeArea.top - view.y);
    // The bracket is the bar between the view and this edge. In the 1080x1920 example the bar
    // below is 1920 - 656 - 608 = 656 pixels, so a bottom inset of 700 covers 44 of the view and
    // one of 100 covers none.
    const int coverRight = std::max(0, s.safeArea.right - (s.deviceWidth - view.x - view.width));
    const int coverBottom = std::max(0, s.safeArea.bottom - (s.deviceHeight - view.y - view.height));
    // Insets bigger than the screen leave at least one pixel, so layout never divides by zero.
    const int left = std::min(coverLeft, view.width - 1);
    const int top = std::min(coverTop, view.height - 1);
    // Uses the already limited left, so the area stays inside the view: with a width of 1920 and a
    // left inset of 3000, left is 1919 and the width 1.
    const int width = std::max(1, view.width - left - coverRight);
    const int height = std::max(1, view.height - top - coverBottom);
    return {left, top, width, height};
}

const std::string& Platform::streamingAssetsPath() { return State().streamingAssetsPath; }
void Platform::SetStreamingAssetsPath(std::string path) { State().streamingAssetsPath = std::move(path); }

// The path is kept before its folder is made, and the made flag is set only on success, so a call
// that throws leaves the next one to try again.
const std::string& Platform::persistentDataPath() {
    PlatformState& s = State();
    if (s.persistentDataPath.empty()) s.persistentDataPath = DefaultPersistentDataPath();
    if (s.persistentDataPathMade) return s.persistentDataPath;
    std::error_code ec;
    // A folder that already exists is no error here, so ec is set only when the path cannot be had
    // as a folder.
    std::filesystem::create_directories(s.persistentDataPath, ec);
    if (ec)
        throw std::runtime_error("cannot make the persistent data folder \"" + s.persistentDataPath +
                                 "\": " + ec.message());
    s.persistentDataPathMade = true;
    return s.persistentDataPath;
}

void Platform::SetPersistentDataPath(std::string path) {
    if (path.empty()) throw std::invalid_argument("the persistent data path must not be empty");
    State().persistentDataPath = std::move(path);
    // The new folder is not made here but at the next persistentDataPath call, which this flag
    // causes to try.
    State().persistentDataPathMade = false;
}

void Platform::Quit() { State().quitRequested = true; }
bool Platform::quitRequested() { return State().quitRequested; }

// Assigns over the static object instead of replacing it, so references handed out earlier stay
// valid but now show the defaults; the persistent path reads empty until it is asked for again.
void Platform::ResetToDefaults() { State() = PlatformState{}; }

}  // namespace engine
