#pragma once
#include <string>
#include <string_view>

namespace engine {

enum class RuntimePlatform { Android, Editor, EditorWindows, Desktop };
enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation, Unknown };

// The lower-case names the command line uses: "android", "editor", "editor-windows", "desktop".
// An unknown name raises std::invalid_argument naming it and listing the valid ones.
RuntimePlatform ParseRuntimePlatform(std::string_view name);
std::string_view ToString(RuntimePlatform platform);

// "portrait", "portrait-upside-down", "landscape-left", "landscape-right", "auto-rotation", "unknown".
ScreenOrientation ParseScreenOrientation(std::string_view name);
std::string_view ToString(ScreenOrientation orientation);

// Process-wide facts about the device the game runs on. Nothing here is probed from the
// machine: the program (or a test) states them, so a desktop run can play as a phone.
class Platform {
public:
    static RuntimePlatform platform();
    static void SetPlatform(RuntimePlatform platform);
    // True for both editor flavours.
    static bool isEditor();

    // The screen the game lays itself out on and reads its presses from, in pixels: the
    // device's screen, or, while a scene that plays only in landscape is shown on an upright
    // screen, the view: a 16:9 band across the device's screen, centred, with plain bars above
    // and below it. Every other fact here (orientation, safe area) is the view's.
    static int screenWidth();
    static int screenHeight();
    // The device's screen (the window, the page): raises std::invalid_argument naming both
    // values unless both are positive.
    static void SetScreenSize(int width, int height);
    static int deviceWidth();
    static int deviceHeight();

    // Whether the scene shown plays only in landscape (a LandscapeOnly component says so).
    // On a phone the platform then holds the screen in landscape; where it cannot (a desktop
    // window, a browser page held upright), the game is letterboxed.
    static void SetLandscapeOnly(bool on);
    static bool landscapeOnly();
    // The view is a landscape band on an upright screen: a page may cover it with a card
    // asking to turn the phone.
    static bool letterboxedForLandscape();

    // Follows the screen's shape (Portrait when taller than wide, else LandscapeLeft), so a
    // desktop window turned upright plays as a phone held upright, until SetOrientation fixes
    // one; FollowScreenShape goes back to following.
    static ScreenOrientation orientation();
    static void SetOrientation(ScreenOrientation orientation);
    static void FollowScreenShape();
    // Portrait or PortraitUpsideDown.
    static bool isPortrait();

    // The part of the device's screen no notch, rounded corner or system bar covers, as insets
    // in pixels from each edge (a desktop run states it; none by default). A panel keeps its
    // controls in safeArea(): the view less what the insets cover of it, pixels from the view's
    // top left, never empty.
    struct Insets {
        int left = 0, top = 0, right = 0, bottom = 0;
        bool operator==(const Insets&) const = default;
    };
    static const Insets& safeAreaInsets();
    // Raises std::invalid_argument naming the values when one is negative.
    static void SetSafeAreaInsets(Insets insets);
    struct PixelArea {
        int x = 0, y = 0, width = 0, height = 0;
    };
    static PixelArea safeArea();
    // Where the view lies on the device's screen, in device pixels; the whole screen unless
    // letterboxed.
    static PixelArea viewArea();
    // A point of the device's screen in the view's pixels (outside the view when it falls on
    // a bar).
    static void DeviceToView(float& x, float& y);

    // Empty until the program sets it from its assets folder ("<assets>/StreamingAssets").
    static const std::string& streamingAssetsPath();
    static void SetStreamingAssetsPath(std::string path);

    // Where saved state lives: by default $XDG_DATA_HOME/vesk, or $HOME/.local/share/vesk when
    // XDG_DATA_HOME is unset, empty or relative. The folder (with its parents) is made when
    // the path is first asked for, not at start, so a run that saves nothing leaves no trace.
    // Raises std::runtime_error naming the folder when it cannot be made (or no home is known).
    static const std::string& persistentDataPath();
    // Raises std::invalid_argument for an empty path.
    static void SetPersistentDataPath(std::string path);

    // Only records the request; the program's main loop decides when to stop.
    static void Quit();
    static bool quitRequested();

    static void ResetToDefaults();
};

}  // namespace engine
