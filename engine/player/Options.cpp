/*
 * Turns the player's command line into a PlayerOptions, or throws an OptionError that names the
 * option and what it wants. ParsePlayerOptions walks the arguments once, left to right, with
 * options that need a value pulling it from the next argument. Names of platforms, orientations
 * and hosts are tried out on the engine's own parsers but kept as text. ParseScreenSize stands
 * apart from the options and throws std::invalid_argument, so that each caller can put its own
 * words in front.
 */
#include "engine/player/Options.h"

#include <charconv>
#include <cmath>

#include "engine/platform/HostBridge.h"
#include "engine/platform/Platform.h"
#include "engine/core/CharConv.h"

namespace engine {
namespace {

template <class T>
T Number(const std::string& option, const std::string& text) {
    T value{};
    const char* end = text.data() + text.size();
    auto [p, ec] = FromChars(text.data(), end, value);
    // The whole text must be used up: "12px" stops at the "p" and is refused, not read as 12.
    if (ec != std::errc() || p != end) throw OptionError(option + " wants a number, not \"" + text + "\"");
    return value;
}

std::array<int, 4> SafeAreaInsets(const std::string& option, const std::string& text) {
    std::array<int, 4> insets{};
    std::size_t start = 0;
    for (std::size_t i = 0; i < insets.size(); ++i) {
        const std::size_t comma = text.find(',', start);
        const bool last = i + 1 == insets.size();
        // Each number but the last must have a comma after it, and the last must have none. So
        // "1,2,3" fails at its third number and "1,2,3,4,5" at its fourth, while "0,80,0,40"
        // passes as left 0, top 80, right 0, bottom 40.
        if (last != (comma == std::string::npos))
            throw OptionError(option + " wants four pixel counts L,T,R,B, not \"" + text + "\"");
        insets[i] = Number<int>(option, text.substr(start, last ? std::string::npos : comma - start));
        if (insets[i] < 0) throw OptionError(option + " wants insets of 0 or more, not \"" + text + "\"");
        // After the last number comma is npos and this wraps round to 0, but the loop ends there
        // and start is not used again.
        start = comma + 1;
    }
    return insets;
}

}  // namespace

// Written by hand, not drawn from the parser: an option added to ParsePlayerOptions has to be
// added here as well.
const char* PlayerUsage() {
    return "usage: vesk [options]\n"
           "  --headless             no window and no sound device; fixed frame time\n"
           "  --frame-time S         frame time of a headless run (default 1/60 s)\n"
           "  --script FILE          play a script, frame by frame, and check what it says\n"
           "  --real-time            a script's frames keep to the clock, a frame time each, as a\n"
           "                         player's do (else they run as fast as they are made)\n"
           "  --overlay DIR          DIR/Resources shadows the resources store (repeatable)\n"
           "  --assets DIR           the assets folder (scenes, Resources, StreamingAssets)\n"
           "  --data DIR             the persistent-data folder\n"
           "  --seed N               seed of the random generator\n"
           "  --screen WxH           screen size in pixels (also --screen W H)\n"
           "  --platform NAME        android, editor, editor-windows or desktop\n"
           "  --orientation NAME     portrait, portrait-upside-down, landscape-left, landscape-right,\n"
           "                         auto-rotation or unknown (default: the window's shape)\n"
           "  --safe-area L,T,R,B    pixels a notch or system bar covers at each edge\n"
           "  --host NAME            host activity: none, recording or simulated\n"
           "  --watch                reload the story (and what else the game watches) when its\n"
           "                         file changes on disk\n"
           "  --coverage FILE        merge what the run reached into FILE (vesk story coverage\n"
           "                         reports it)\n"
           "  --ad-mode on|off       whether the simulated host turns ad mode on (default on)\n"
           "  --help                 this text\n"
           "  --version              the version\n";
}

PlayerOptions ParsePlayerOptions(const std::vector<std::string>& args) {
    PlayerOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Steps i on to the value, so the loop does not read it again as an option. The next
        // argument is taken as it stands, even with a leading dash. The reference points into args
        // and stays good as long as args does.
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw OptionError(a + " wants a value");
            return args[++i];
        };
        if (a == "--help" || a == "-h") {
            // Parsing goes on after this, so a bad argument further along still throws.
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--watch") {
            o.watch = true;
        } else if (a == "--real-time") {
            o.realTime = true;
        } else if (a == "--frame-time") {
            const std::string& v = value();
            o.frameTime = Number<double>(a, v);
            // Written as a negated comparison so that NaN, which compares false with everything,
            // is refused along with 0 and negative times; infinity needs the second test.
            if (!(o.frameTime > 0) || !std::isfinite(o.frameTime))
                throw OptionError("--frame-time wants a time above 0, not \"" + v + "\"");
        } else if (a == "--script") {
            o.script = value();
        } else if (a == "--overlay") {
            // Overlays pile up in the order given; for the other options with a value, a repeat
            // replaces the earlier one.
            o.overlays.push_back(value());
        } else if (a == "--assets") {
            o.assets = value();
        } else if (a == "--data") {
            o.data = value();
        } else if (a == "--coverage") {
            o.coverage = value();
        } else if (a == "--seed") {
            o.seed = Number<std::uint32_t>(a, value());
        } else if (a == "--screen") {
            std::vector<std::string> words{value()};
            // Looks for the W H form. "--screen 1080 1920" takes both words, but in "--screen 1080
            // --headless" the dash keeps the next option out, and the lone 1080 is then refused by
            // ParseScreenSize.
            if (words[0].find('x') == std::string::npos && i + 1 < args.size() && !args[i + 1].starts_with("-"))
                words.push_back(args[++i]);
            try {
                const ScreenSize size = ParseScreenSize(words);
                o.screenWidth = size.width;
                o.screenHeight = size.height;
            } catch (const std::invalid_argument& e) {
                // Rethrown as an OptionError with the option's name in front, so a caller has one
                // type to catch for bad values.
                throw OptionError(std::string("--screen: ") + e.what());
            }
        } else if (a == "--ad-mode") {
            const std::string& v = value();
            if (v != "on" && v != "off") throw OptionError("--ad-mode wants on or off, not \"" + v + "\"");
            o.adMode = v == "on";
        } else if (a == "--platform") {
            const std::string& v = value();
            try {
                // Called for its check alone: it throws on an unknown name, and the result is
                // dropped.
                ParseRuntimePlatform(v);
            } catch (const std::invalid_argument& e) {
                throw OptionError(std::string("--platform: ") + e.what());
            }
            o.platform = v;
        } else if (a == "--orientation") {
            const std::string& v = value();
            try {
                ParseScreenOrientation(v);
            } catch (const std::invalid_argument& e) {
                throw OptionError(std::string("--orientation: ") + e.what());
            }
            o.orientation = v;
        } else if (a == "--safe-area") {
            o.safeArea = SafeAreaInsets(a, value());
        } else if (a == "--host") {
            const std::string& v = value();
            try {
                // Makes a host just to learn whether the name is known; what is kept is the name.
                MakeHost(v);
            } catch (const std::invalid_argument& e) {
                throw OptionError(std::string("--host: ") + e.what());
            }
            o.host = v;
        } else {
            throw OptionError("unknown option \"" + a + "\" (try --help)");
        }
    }
    // Waits until the loop is done, so --ad-mode and --host may come in either order.
    if (o.adMode && o.host != "simulated")
        throw OptionError("--ad-mode is for the simulated host (--host simulated), not the host \"" + o.host + "\"");
    return o;
}

ScreenSize ParseScreenSize(const std::vector<std::string>& words) {
    std::string width, height;
    std::string written;
    if (words.size() == 1) {
        written = words[0];
        // Splits at the first x. In "1x2x3" the height becomes "2x3", which side then refuses.
        const std::size_t x = written.find('x');
        if (x == std::string::npos) throw std::invalid_argument("a screen size is WxH or W H, not \"" + written + "\"");
        width = written.substr(0, x);
        height = written.substr(x + 1);
    } else if (words.size() == 2) {
        width = words[0];
        height = words[1];
        written = width + " " + height;
    } else {
        throw std::invalid_argument("a screen size is WxH or W H");
    }
    auto side = [&](const std::string& text) {
        int v = 0;
        const char* end = text.data() + text.size();
        const auto [p, ec] = FromChars(text.data(), end, v);
        // Tested before the general check, so a number too big for an int, such as 99999999999, is
        // reported as too large and not as something that is no number.
        if (ec == std::errc::result_out_of_range || (ec == std::errc() && p == end && v > kMaxScreenSide))
            throw std::invalid_argument("the screen size \"" + written + "\" is larger than " +
                                        std::to_string(kMaxScreenSide) + " pixels a side, the most a screen can be drawn at");
        // Catches what is left: an empty side, trailing characters, zero and negative numbers.
        if (ec != std::errc() || p != end || v <= 0)
            throw std::invalid_argument("a screen size is two whole numbers above 0, WxH or W H, not \"" + written + "\"");
        return v;
    };
    return {side(width), side(height)};
}

}  // namespace engine
