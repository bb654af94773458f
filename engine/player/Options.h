#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

// A command line that cannot be used; the message says what was wrong, on one line.
class OptionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the `vesk` command line asks for.
struct PlayerOptions {
    bool help = false;
    bool version = false;
    bool headless = false;
    bool watch = false;  // reload changed assets that the game watches
    double frameTime = 1.0 / 60.0;  // fixed frame time of headless runs
    // A script's frames wait for the clock rather than following each other at once.
    bool realTime = false;
    std::optional<std::string> script;
    std::vector<std::string> overlays;
    std::optional<std::string> assets;
    std::optional<std::string> data;
    std::optional<std::uint32_t> seed;
    std::optional<int> screenWidth, screenHeight;
    std::optional<std::string> platform;  // android | editor | editor-windows | desktop
    std::optional<std::string> orientation;  // a screen orientation's name; none: the screen's shape
    std::optional<std::array<int, 4>> safeArea;  // insets left, top, right, bottom in pixels
    std::string host = "none";            // none | recording | simulated
    std::optional<std::string> coverage;  // the coverage file the run's facts merge into
    // Whether the simulated host turns the games' ad mode on, as a phone's host does; on by
    // default. Only with the simulated host.
    std::optional<bool> adMode;
};

PlayerOptions ParsePlayerOptions(const std::vector<std::string>& args);

// A screen size as the command line (--screen) and the script (screen) write it: one word
// "WxH" or two words "W" "H", each side a whole number from 1 to kMaxScreenSide. Throws
// std::invalid_argument saying what is wrong.
struct ScreenSize {
    int width = 0, height = 0;
};
// The largest side a drawing surface of SDL's renderers can have.
constexpr int kMaxScreenSide = 16384;
ScreenSize ParseScreenSize(const std::vector<std::string>& words);
const char* PlayerUsage();

}  // namespace engine
