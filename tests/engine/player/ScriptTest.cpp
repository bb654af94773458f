/*
 * Feeds text to the player's script splitter, script parser and command-line reader, and compares
 * what comes back with tables of expected values. No engine world is started and the tests share
 * no state. Bad input has to arrive as an exception of the right type: std::invalid_argument from
 * the splitter, ScriptError from parsing or loading a script, OptionError from the options.
 * Expected error texts are mostly matched as substrings, so a table row holds just the part of the
 * message that matters.
 */
#include <gtest/gtest.h>

#include "engine/player/Options.h"
#include "engine/player/Script.h"

namespace {

using Words = std::vector<std::string>;

TEST(ScriptWords, BlanksSeparateAndQuotesGroupWithEscapes) {
    struct Case {
        const char* line;
        Words words;
    } cases[] = {
        {"click Button-Cat", {"click", "Button-Cat"}},
        {"  frames\t3  ", {"frames", "3"}},
        {R"(expect-text Text-Dialog "你好 世界")", {"expect-text", "Text-Dialog", "你好 世界"}},
        {R"(print "say \"hi\" \\ bye")", {"print", R"(say "hi" \ bye)"}},
        {R"(print "")", {"print", ""}},
        {"frames 2 # a comment", {"frames", "2"}},
        {R"(print "# not a comment")", {"print", "# not a comment"}},
        {"# only a comment", {}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::SplitScriptWords(c.line), c.words) << c.line;
}

// The quotes must enclose a whole word: text right after the closing quote and a quote in the
// middle of a word are both refused.
TEST(ScriptWords, MalformedQuotesAreErrorsSayingWhat) {
    struct Case {
        const char* line;
        const char* message;
    } cases[] = {
        {R"(print "open)", "unterminated quote"},
        {R"(print "a\n")", "unknown escape \\n"},
        {R"(print "a"b)", "a quoted word must be followed by a blank"},
        {R"(print a"b")", "a quote inside a word"},
    };
    // ADD_FAILURE records the missing error without leaving the loop, so the remaining rows are
    // still tried.
    for (const Case& c : cases) {
        try {
            engine::SplitScriptWords(c.line);
            ADD_FAILURE() << "no error for " << c.line;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(ScriptParse, KeepsLineNumbersAndNamesTheFileInErrors) {
    // The comment and the empty line yield no entry but still count, so frames 1 is lines[0] with
    // number 3. The text mixes \n and \r\n endings on purpose.
    const engine::Script s = engine::Script::Parse("# head\n\nframes 1\r\nclick \"Button A\"\n", "play.script");
    ASSERT_EQ(s.lines.size(), 2u);
    EXPECT_EQ(s.lines[0].number, 3);
    EXPECT_EQ(s.lines[0].command, "frames");
    EXPECT_EQ(s.lines[1].args, Words{"Button A"});
    try {
        engine::Script::Parse("frames 1\nprint \"x\n", "play.script");
        FAIL() << "no error";
    } catch (const engine::ScriptError& e) {
        // Compared whole, unlike the other messages: script name, line number counted from 1, then
        // the splitter's own words.
        EXPECT_STREQ(e.what(), "play.script:2: unterminated quote");
    }
    EXPECT_THROW(engine::Script::Load("/nonexistent/play.script"), engine::ScriptError);
}

TEST(PlayerOptions, ReadsEveryOptionAndRejectsBadOnesWithAClearLine) {
    const auto o = engine::ParsePlayerOptions({"--headless", "--frame-time", "0.02", "--script", "a.script", "--overlay", "m1",
                                               "--overlay", "m2", "--assets", "as", "--data", "d", "--seed", "9", "--screen",
                                               "800x600", "--platform", "android", "--host", "simulated",
                                               "--orientation", "portrait", "--safe-area", "0,88,0,34", "--real-time"});
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.realTime);
    EXPECT_DOUBLE_EQ(o.frameTime, 0.02);
    EXPECT_EQ(*o.script, "a.script");
    // A repeated --overlay adds to the list in the order given; it does not replace the earlier
    // value.
    EXPECT_EQ(o.overlays, (Words{"m1", "m2"}));
    EXPECT_EQ(*o.seed, 9u);
    EXPECT_EQ(*o.screenWidth, 800);
    EXPECT_EQ(*o.screenHeight, 600);
    EXPECT_EQ(*o.platform, "android");
    EXPECT_EQ(o.host, "simulated");
    EXPECT_EQ(*o.orientation, "portrait");
    EXPECT_EQ(*o.safeArea, (std::array<int, 4>{0, 88, 0, 34}));
    EXPECT_FALSE(o.adMode);

    // Both forms of a screen size, as the script's screen command takes them too.
    const auto twoWords = engine::ParsePlayerOptions({"--screen", "1280", "720", "--host", "simulated", "--ad-mode", "off"});
    // The simulated host is named here because --ad-mode is refused without it, as a row of the
    // table below shows.
    EXPECT_EQ(*twoWords.screenWidth, 1280);
    EXPECT_EQ(*twoWords.screenHeight, 720);
    EXPECT_EQ(twoWords.adMode, false);
    EXPECT_FALSE(twoWords.realTime);

    // A size of the wrong shape, a side of 0 and a side above 16384 each get their own message.
    // 9999999999 does not fit in 32 bits and must still be reported as too large, not wrap round
    // to some accepted number.
    struct Case {
        Words args;
        const char* message;
    } cases[] = {
        {{"--bogus"}, "unknown option \"--bogus\" (try --help)"},
        {{"--seed"}, "--seed wants a value"},
        {{"--seed", "x"}, "--seed wants a number, not \"x\""},
        {{"--screen", "800"}, "--screen: a screen size is WxH or W H, not \"800\""},
        {{"--screen", "0x600"}, "--screen: a screen size is two whole numbers above 0, WxH or W H, not \"0x600\""},
        {{"--screen", "100000x100000"},
         "--screen: the screen size \"100000x100000\" is larger than 16384 pixels a side, the most a screen can be drawn at"},
        {{"--screen", "800", "9999999999"}, "--screen: the screen size \"800 9999999999\" is larger than 16384"},
        {{"--ad-mode", "maybe"}, "--ad-mode wants on or off, not \"maybe\""},
        {{"--ad-mode", "off"}, "--ad-mode is for the simulated host (--host simulated), not the host \"none\""},
        {{"--frame-time", "-1"}, "--frame-time wants a time above 0"},
        {{"--platform", "ios"}, "--platform: "},
        {{"--host", "real"}, "--host: "},
        {{"--orientation", "sideways"}, "--orientation: unknown screen orientation \"sideways\""},
        {{"--safe-area", "0,88,0"}, "--safe-area wants four pixel counts L,T,R,B, not \"0,88,0\""},
        {{"--safe-area", "0,88,0,34,1"}, "--safe-area wants four pixel counts"},
        {{"--safe-area", "0,-8,0,34"}, "--safe-area wants insets of 0 or more"},
        {{"--safe-area", "0,x,0,34"}, "--safe-area wants a number, not \"x\""},
    };
    // Only OptionError is caught. Another exception type would leave the loop and fail the test.
    for (const Case& c : cases) {
        try {
            engine::ParsePlayerOptions(c.args);
            ADD_FAILURE() << "no error for " << c.args[0];
        } catch (const engine::OptionError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
