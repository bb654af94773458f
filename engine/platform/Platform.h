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

    static int screenWidth();
    static int screenHeight();
    // Raises std::invalid_argument naming both values unless both are positive.
    static void SetScreenSize(int width, int height);

    // Follows the screen's shape (Portrait when taller than wide, else LandscapeLeft), so a
    // desktop window turned upright plays as a phone held upright, until SetOrientation fixes
    // one; FollowScreenShape goes back to following.
    static ScreenOrientation orientation();
    static void SetOrientation(ScreenOrientation orientation);
    static void FollowScreenShape();
    // Portrait or PortraitUpsideDown.
    static bool isPortrait();

    // The part of the screen no notch, rounded corner or system bar covers, as insets in pixels
    // from each edge (a desktop run states it; none by default). A panel keeps its controls in
    // safeArea(): the screen less the insets, pixels from the top left, never empty.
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
