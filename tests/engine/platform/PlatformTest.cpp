/*
 * Checks the process-wide settings behind Platform's static calls: the kind of platform, the
 * screen and its letterboxed view, the quit flag and the persistent data folder, plus the text
 * names of two enums. The tests change that shared state through setters and read it back through
 * getters, so the fixture resets it before and after its tests. The name tests touch no such state
 * and run without the fixture. Where the data folder comes from the environment, a guard object
 * changes the variables and puts them back, and folders are made below a temporary one.
 */
#include "engine/platform/Platform.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>

#include "TempFolder.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class PlatformTest : public ::testing::Test {
protected:
    // The settings are static and outlive a test, so resetting on both sides keeps values from
    // leaking in from earlier tests or out to later ones.
    void SetUp() override { Platform::ResetToDefaults(); }
    void TearDown() override { Platform::ResetToDefaults(); }
};

TEST_F(PlatformTest, StartsWithTheDesktopDefaults) {
    // The setters first move the state away from its defaults; without that, the checks below
    // would pass even if the reset did nothing.
    Platform::SetPlatform(RuntimePlatform::Android);
    Platform::SetScreenSize(720, 1280);
    Platform::SetOrientation(ScreenOrientation::Portrait);
    Platform::SetStreamingAssetsPath("/somewhere/StreamingAssets");
    Platform::Quit();
    Platform::ResetToDefaults();

    EXPECT_EQ(Platform::platform(), RuntimePlatform::Desktop);
    EXPECT_FALSE(Platform::isEditor());
    EXPECT_EQ(Platform::screenWidth(), 1920);
    EXPECT_EQ(Platform::screenHeight(), 1080);
    EXPECT_EQ(Platform::orientation(), ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(Platform::streamingAssetsPath(), "");
    EXPECT_FALSE(Platform::quitRequested());
}

TEST_F(PlatformTest, OnlyTheEditorPlatformsAreEditors) {
    const std::pair<RuntimePlatform, bool> cases[] = {{RuntimePlatform::Android, false},
                                                      {RuntimePlatform::Editor, true},
                                                      {RuntimePlatform::EditorWindows, true},
                                                      {RuntimePlatform::Desktop, false}};
    for (const auto& [platform, editor] : cases) {
        Platform::SetPlatform(platform);
        EXPECT_EQ(Platform::isEditor(), editor) << ToString(platform);
    }
}

TEST_F(PlatformTest, QuitIsOnlyRecorded) {
    EXPECT_FALSE(Platform::quitRequested());
    Platform::Quit();
    EXPECT_TRUE(Platform::quitRequested());
}

TEST_F(PlatformTest, RejectsANonPositiveScreenSizeAndKeepsTheOldOne) {
    Platform::SetScreenSize(800, 600);
    // Each pair spoils one dimension and leaves the other valid, so a check that looked at width
    // or height alone would let two of them through.
    const std::pair<int, int> bad[] = {{0, 600}, {800, 0}, {-3, 600}, {800, -1}};
    for (const auto& [w, h] : bad) {
        try {
            Platform::SetScreenSize(w, h);
            ADD_FAILURE() << w << "x" << h << " was accepted";
        } catch (const std::invalid_argument& e) {
            // The message has to quote the refused size as given, for example "0x600" or "800x-1".
            EXPECT_NE(std::string(e.what()).find(std::to_string(w) + "x" + std::to_string(h)), std::string::npos)
                << e.what();
        }
        // Both dimensions are read after each refusal, which also catches a half-done change:
        // {800, -1} must not leave the height at -1.
        EXPECT_EQ(Platform::screenWidth(), 800);
        EXPECT_EQ(Platform::screenHeight(), 600);
    }
}

// While a scene plays only in landscape, an upright device's screen letterboxes: the game sees
// a 16:9 view across it, centred, and everything it asks of the screen is the view's.
TEST_F(PlatformTest, ALandscapeOnlySceneOnAnUprightScreenIsLetterboxed) {
    struct Case {
        const char* what;
        int width, height;
        bool landscapeOnly;
        Platform::Insets insets;
        Platform::PixelArea view, safe;
    };
    // Worked numbers: 720 wide at 16:9 gives 720 * 9 / 16 = 405 high, and (1280 - 405) / 2 = 437.5
    // starts the view at 437. 1080 wide gives 607.5, taken as 608, starting at (2400 - 608) / 2 =
    // 896. Insets run left, top, right, bottom and count from the device's edges, while the safe
    // area counts from the view's corner: a 450 notch passes the 437 bar by 13, leaving 405 - 13 =
    // 392.
    const Case cases[] = {
        {"upright, landscape only", 720, 1280, true, {}, {0, 437, 720, 405}, {0, 0, 720, 405}},
        {"a notch and a bar fall on the bars", 1080, 2400, true, {0, 110, 0, 40}, {0, 896, 1080, 608}, {0, 0, 1080, 608}},
        {"side insets stay", 1080, 2400, true, {30, 0, 20, 0}, {0, 896, 1080, 608}, {30, 0, 1030, 608}},
        {"a notch deeper than the bar reaches into the view", 720, 1280, true, {0, 450, 0, 0}, {0, 437, 720, 405}, {0, 13, 720, 392}},
        {"wide, landscape only: the whole screen", 2400, 1080, true, {100, 0, 0, 0}, {0, 0, 2400, 1080}, {100, 0, 2300, 1080}},
        {"upright, any orientation: the whole screen", 720, 1280, false, {}, {0, 0, 720, 1280}, {0, 0, 720, 1280}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case from the defaults, so the insets and the landscape flag of the case
        // before cannot affect it.
        Platform::ResetToDefaults();
        Platform::SetScreenSize(c.width, c.height);
        Platform::SetLandscapeOnly(c.landscapeOnly);
        Platform::SetSafeAreaInsets(c.insets);
        // Letterboxing in this table keeps the width and cuts the height, so a view height that
        // differs from the device's is enough to tell the two kinds of case apart.
        const bool letterboxed = c.view.height != c.height;
        EXPECT_EQ(Platform::letterboxedForLandscape(), letterboxed);
        const Platform::PixelArea view = Platform::viewArea(), safe = Platform::safeArea();
        // The fields are compared as arrays so that one check covers all four. The extra
        // parentheses keep the macro from splitting its arguments at the commas inside the braces.
        EXPECT_EQ((std::array{view.x, view.y, view.width, view.height}), (std::array{c.view.x, c.view.y, c.view.width, c.view.height}));
        EXPECT_EQ((std::array{safe.x, safe.y, safe.width, safe.height}), (std::array{c.safe.x, c.safe.y, c.safe.width, c.safe.height}));
        EXPECT_EQ(Platform::screenWidth(), c.view.width);
        EXPECT_EQ(Platform::screenHeight(), c.view.height);
        // The device size stays the physical one, even where the screen size above is that of the
        // smaller view.
        EXPECT_EQ((std::array{Platform::deviceWidth(), Platform::deviceHeight()}), (std::array{c.width, c.height}));
        EXPECT_EQ(Platform::isPortrait(), !c.landscapeOnly && c.height > c.width);
        // DeviceToView changes its arguments in place by taking off the view's origin. With a view
        // starting at 437, y = 500 becomes 63; with one starting at 896 it becomes -396, so a
        // point on the bar is not clamped to the view.
        float x = 10, y = 500;
        Platform::DeviceToView(x, y);
        EXPECT_EQ(x, 10.0f);
        EXPECT_EQ(y, 500.0f - static_cast<float>(c.view.y));
    }
}

TEST_F(PlatformTest, ALetterboxedViewIsLandscapeWhateverOrientationWasFixed) {
    Platform::SetScreenSize(720, 1280);
    Platform::SetOrientation(ScreenOrientation::Portrait);
    Platform::SetLandscapeOnly(true);
    // The landscape-only flag hides the fixed orientation without overwriting it, so Portrait
    // shows again once the flag is cleared.
    EXPECT_EQ(Platform::orientation(), ScreenOrientation::LandscapeLeft);
    Platform::SetLandscapeOnly(false);
    EXPECT_EQ(Platform::orientation(), ScreenOrientation::Portrait);
}

TEST(PlatformNames, EveryNameReadsBackToItsValue) {
    const std::pair<const char*, RuntimePlatform> platforms[] = {{"android", RuntimePlatform::Android},
                                                                 {"editor", RuntimePlatform::Editor},
                                                                 {"editor-windows", RuntimePlatform::EditorWindows},
                                                                 {"desktop", RuntimePlatform::Desktop}};
    for (const auto& [name, value] : platforms) {
        // Checking both directions from one table means a name that parses to a value must also be
        // the name written for that value.
        EXPECT_EQ(ParseRuntimePlatform(name), value) << name;
        EXPECT_EQ(ToString(value), name);
    }
    const std::pair<const char*, ScreenOrientation> orientations[] = {
        {"portrait", ScreenOrientation::Portrait},
        {"portrait-upside-down", ScreenOrientation::PortraitUpsideDown},
        {"landscape-left", ScreenOrientation::LandscapeLeft},
        {"landscape-right", ScreenOrientation::LandscapeRight},
        {"auto-rotation", ScreenOrientation::AutoRotation},
        {"unknown", ScreenOrientation::Unknown}};
    for (const auto& [name, value] : orientations) {
        EXPECT_EQ(ParseScreenOrientation(name), value) << name;
        EXPECT_EQ(ToString(value), name);
    }
}

TEST(PlatformNames, AnUnknownNameIsNamedWithTheValidOnes) {
    try {
        // Parsing is case-sensitive: "android" is a valid name and "Android" is not.
        ParseRuntimePlatform("Android");
        ADD_FAILURE() << "a capitalised name was accepted";
    } catch (const std::invalid_argument& e) {
        // The whole text is compared, so adding, renaming or reordering a platform name means
        // changing this line too.
        EXPECT_STREQ(e.what(), "unknown platform \"Android\"; valid names: android, editor, editor-windows, desktop");
    }
    try {
        ParseScreenOrientation("sideways");
        ADD_FAILURE() << "an unknown orientation was accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(),
                     "unknown screen orientation \"sideways\"; valid names: portrait, portrait-upside-down, "
                     "landscape-left, landscape-right, auto-rotation, unknown");
    }
}

// Sets environment variables for one test and puts the old values back afterwards.
class ScopedEnvironment {
public:
    // A saved nullopt means the variable was not set before, so it is removed again rather than
    // left behind as an empty string.
    ~ScopedEnvironment() {
        for (const auto& [name, value] : m_saved) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
    }
    void Set(const std::string& name, const std::optional<std::string>& value) {
        // The old value is recorded at the first change of a name only. Recording it again on a
        // second Set would save the test's own value and restore that.
        if (!m_saved.count(name)) {
            const char* old = std::getenv(name.c_str());
            // The value is copied because a later setenv or unsetenv may invalidate the pointer
            // that getenv returned.
            m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value) ::setenv(name.c_str(), value->c_str(), 1);
        else ::unsetenv(name.c_str());
    }

private:
    std::map<std::string, std::optional<std::string>> m_saved;
};

TEST_F(PlatformTest, PersistentDataFollowsXdgThenHomeAndIsMadeOnFirstUse) {
    test::TempFolder temp;
    const fs::path xdg = temp.path() / "xdg data";
    const fs::path home = temp.path() / "home";
    const fs::path fromHome = home / ".local" / "share" / "vesk";
    struct Case {
        std::optional<std::string> xdg;
        fs::path expected;
    };
    // XDG_DATA_HOME counts only when it holds an absolute path; unset, empty and relative values
    // all fall back to the folder below HOME.
    const Case cases[] = {{xdg.string(), xdg / "vesk"},
                          {std::nullopt, fromHome},
                          {std::string(), fromHome},
                          {std::string("relative/data"), fromHome}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xdg ? "XDG_DATA_HOME=\"" + *c.xdg + "\"" : "XDG_DATA_HOME unset");
        ScopedEnvironment env;
        env.Set("XDG_DATA_HOME", c.xdg);
        env.Set("HOME", home.string());
        // Three of the cases expect the same folder below HOME, so what an earlier round made must
        // go, or the check that nothing exists yet would fail.
        fs::remove_all(temp.path() / "xdg data");
        fs::remove_all(home);
        Platform::ResetToDefaults();

        // This check must come before the getter is called, since asking for the path is what
        // makes the folder.
        EXPECT_FALSE(fs::exists(c.expected)) << "made before it was asked for";
        EXPECT_EQ(Platform::persistentDataPath(), c.expected.string());
        EXPECT_TRUE(fs::is_directory(c.expected));
    }
}

TEST_F(PlatformTest, WithoutAnyHomeThePersistentPathIsAnError) {
    ScopedEnvironment env;
    env.Set("XDG_DATA_HOME", std::nullopt);
    env.Set("HOME", std::nullopt);
    EXPECT_THROW(Platform::persistentDataPath(), std::runtime_error);
}

TEST_F(PlatformTest, AFolderThatCannotBeMadeIsNamedAndTriedAgainLater) {
    test::TempFolder temp;
    const fs::path blocker = temp.path() / "blocker";
    // A folder cannot be made below a regular file, whatever the user's rights. The unnamed stream
    // closes at the end of the statement, so the file is in place before the path is used.
    std::ofstream(blocker) << "a file where a folder should go";
    const fs::path wanted = blocker / "data";
    // The setter accepts a path that cannot be made; the failure comes out when the path is asked
    // for.
    Platform::SetPersistentDataPath(wanted.string());

    try {
        Platform::persistentDataPath();
        ADD_FAILURE() << "a folder below a file was reported as made";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(wanted.string()), std::string::npos) << e.what();
    }

    // With the file gone, the same call has to succeed by making both "blocker" and "data", so the
    // earlier failure must not have been remembered.
    fs::remove(blocker);
    EXPECT_EQ(Platform::persistentDataPath(), wanted.string());
    EXPECT_TRUE(fs::is_directory(wanted));
}

TEST_F(PlatformTest, AnEmptyPersistentPathIsRejected) {
    EXPECT_THROW(Platform::SetPersistentDataPath(""), std::invalid_argument);
}

}  // namespace
}  // namespace engine
