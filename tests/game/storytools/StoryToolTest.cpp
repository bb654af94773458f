/*
 * Drives the story command line as a user would, through RunStoryTool with an argument list and
 * string streams, and looks at the exit status and at what went to standard output and standard
 * error. StoryToolTest builds a temporary assets folder and covers check, graph and the help
 * texts. StoryPlayTest adds a fixed branching story for play, coverage and the coloured graph. Run
 * empties both output streams before each call, so the assertions after it see that call alone.
 * Each test gets its own folder, and within it a new story replaces the one before.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/player/CoverageFile.h"
#include "game/story/StoryCoverage.h"
#include "game/storytools/GraphRenderer.h"
#include "game/storytools/StoryTool.h"
#include "tests/game/storytools/StoryText.h"

using namespace storytools_test;

namespace {

namespace fs = std::filesystem;

// A story panel whose character root holds two buttons, one of them inactive; the pause button
// beside the root is no choice button.
constexpr const char* kPanel = R"(<Template>
  <Object name="Panel-SceneUI">
    <RectTransform/>
    <Object name="SceneCharacterNode-Background">
      <RectTransform/>
      <Image/>
      <Object name="Button-Choice1"><RectTransform/><Button/></Object>
      <Object name="Group" active="false">
        <Object name="Button-Choice2"><RectTransform/><Button/></Object>
      </Object>
    </Object>
    <Object name="Button-Pause"><RectTransform/><Button/></Object>
  </Object>
</Template>
)";

// A tiny complete SVG that loads as a sprite, in contrast to the cut-off one a test below writes
// to provoke a loading error.
constexpr const char* kImage = R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><rect width="4" height="4"/></svg>)";

// A short silent PCM sound.
std::string Wave() {
    // Gives the lowest bytes of a number, least significant first, as the WAVE format wants them
    // whatever the machine's own order. For example 8000 is 0x1F40, so four bytes of it are 40 1F
    // 00 00.
    const auto le = [](std::uint32_t v, int bytes) {
        std::string out;
        for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
        return out;
    };
    // 80 samples at 8000 a second last 10 milliseconds.
    const std::uint32_t samples = 80, rate = 8000;
    // Two bytes for each 16-bit mono sample, so 160 bytes.
    const std::uint32_t data = samples * 2;
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data chunk's header make 36, plus 160 of data gives 196. The format fields are PCM,
    // one channel, the rate, 16000 bytes a second, 2 bytes a frame and 16 bits a sample. They must
    // agree with each other if the numbers above change.
    return "RIFF" + le(36 + data, 4) + "WAVE" + "fmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(rate, 4) +
           le(rate * 2, 4) + le(2, 2) + le(16, 2) + "data" + le(data, 4) + std::string(data, '\0');
}

// A temporary assets folder with the story panel, the images "Images/a" and "Images/b", the
// clips "Music/m" and "Music/敲键盘", and story files beside it.
class StoryToolTest : public testing::Test {
protected:
    // Writes all assets anew for each test, so a test may add or spoil files without touching the
    // next one.
    void SetUp() override {
        static std::atomic<int> counter{0};
        // The process id separates test processes, the counter separates tests within one process,
        // and the random number guards against a folder left over from an earlier process with the
        // same id.
        m_temp = fs::temp_directory_path() / ("vesk-storytool-" + std::to_string(::getpid()) + "-" +
                                              std::to_string(counter++) + "-" + std::to_string(std::random_device{}()));
        Put("assets/Resources/UI/Panel-SceneUI.prefab", kPanel);
        Put("assets/Resources/Images/a.svg", kImage);
        Put("assets/Resources/Images/b.svg", kImage);
        Put("assets/Resources/Music/m.wav", Wave());
        Put("assets/Resources/Music/敲键盘.wav", Wave());
    }
    // The overload with an error code does not throw, so a folder that cannot be removed does not
    // fail a test that has already passed.
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(m_temp, ec);
    }

    // Creates the folders on the way and replaces an existing file. The temporary stream closes at
    // the end of its statement, so the tool can read the file straight after the call.
    void Put(const std::string& path, const std::string& content) const {
        const fs::path file = m_temp / fs::path(path);
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
    }
    // Just joins the names. Tests also use it for files and folders that are meant not to exist.
    std::string PathOf(const std::string& path) const { return (m_temp / fs::path(path)).string(); }
    std::string Assets() const { return PathOf("assets"); }

    // Returns the tool's exit status. Both outputs are emptied first, but standard input is left
    // as it is; a test that needs input sets it up beforehand, as Play does.
    int Run(const std::vector<std::string>& args) {
        m_out.str("");
        m_err.str("");
        return RunStoryTool(args, m_in, m_out, m_err);
    }
    // The story file "story.xml" with these nodes.
    std::string Story(const std::vector<std::string>& nodes) const {
        // The namespace must be spelled out, because inside the class the plain name Story means
        // this method. The file name is fixed, so a second call in the same test overwrites the
        // first story, and the path returned earlier then leads to the new one.
        Put("story.xml", storytools_test::Story(nodes));
        return PathOf("story.xml");
    }

    fs::path m_temp;
    // The tool's standard input, empty unless a test fills it.
    std::istringstream m_in;
    std::ostringstream m_out, m_err;
};

TEST_F(StoryToolTest, CheckPassesACleanStory) {
    // Two choices need two buttons, and one of the template's two sits in an inactive group. The
    // story is therefore clean only if inactive buttons are counted.
    const std::string file = Story({Start(1, 1), End(1, 0), Dialogue(1, 1, {Choice("走", 2), Choice("留", 2)}), End(2, 1)});
    EXPECT_EQ(Run({"check", "--assets", Assets(), file}), 0);
    EXPECT_EQ(m_out.str(), file + ": no problems in 4 nodes\n");
    EXPECT_EQ(m_err.str(), "");
}

// Sprites and clips come from the store of the assets folder named, choices fit the buttons of
// its story panel template, and every problem names its line and node.
TEST_F(StoryToolTest, CheckReportsProblemsAgainstTheAssetsFolder) {
    // The file exists but is cut off, which must be reported as a sprite that cannot be loaded and
    // not as one the store lacks.
    Put("assets/Resources/Images/broken.svg", "<svg");
    const std::string file =
        Story({Start(1, 1), End(1, 0),
               Dialogue(1, 1, {Choice("一", 2), Choice("二", 2, "", "Music/none"), Choice("三", 3)}),
               "<SceneNodeList xsi:type=\"SceneEndNode\" Index=\"2\" MainCharacterNumber=\"1\" "
               "CharacterImagePath=\"Images/broken\" BackgroundImagePath=\"Images/c\" />",
               End(3, 1)});
    EXPECT_EQ(Run({"check", "--assets", Assets(), file}), 1);
    const std::string out = m_out.str();
    EXPECT_NE(out.find(file + ":5: node (1, 1): 3 choices, but the story panel has 2 choice buttons"), std::string::npos)
        << out;
    EXPECT_NE(out.find(file + ":5: node (1, 1): choice 2 \"二\": BtnMusicPath \"Music/none\" names no clip in the "
                              "resources store\n"),
              std::string::npos)
        << out;
    // The comparison stops at the bracket, so the image loader's own wording can change freely.
    EXPECT_NE(out.find(file + ":6: node (2, 1): CharacterImagePath \"Images/broken\" names a sprite that cannot be "
                              "loaded ("),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(file + ":6: node (2, 1): BackgroundImagePath \"Images/c\" names no sprite in the resources "
                              "store\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(file + ":7: node (3, 1): no path from the opening node (0, -1) reaches this ending\n"),
              std::string::npos)
        << out;
    // The total shows that there is nothing beyond the five problems looked for above.
    EXPECT_TRUE(out.ends_with(file + ": 5 problems\n")) << out;
}

// Texts of the story come back quoted and escaped: a line break in an attribute cannot forge a
// line of the tool's own, nor a control character reach the terminal.
TEST_F(StoryToolTest, CheckShowsEveryProblemOnOneLineWhateverTheTextsHold) {
    // Reads just like the tool's own closing line for a clean story, so it would mislead if it
    // ever stood on a line by itself.
    const std::string forged = "story.xml: no problems in 9 nodes";
    // The character references become a real line break, quotes, the control character 0x9B and a
    // carriage return when the XML is read, so the tool receives the raw characters.
    const std::string file = Story({Start(1, 1), End(1, 0),
                                    Dialogue(1, 1, {Choice("走", 2, "", "Music/&#10;" + forged),
                                                    Choice("say &quot;hi&quot; \\ &#x9b;2J&#13;", 2, "", "Music/none")}),
                                    End(2, 1)});
    EXPECT_EQ(Run({"check", "--assets", Assets(), file}), 1);
    const std::string out = m_out.str();
    std::vector<std::string> lines;
    std::istringstream split(out);
    for (std::string line; std::getline(split, line);) lines.push_back(line);
    // Two problems and the total. An unescaped line break would give a fourth line and move the
    // others.
    ASSERT_EQ(lines.size(), 3u) << out;
    // In the raw literals a backslash stands for itself, so the output must hold a backslash and
    // the letter n, not a line break.
    EXPECT_EQ(lines[0], file + R"(:5: node (1, 1): choice 1 "走": BtnMusicPath "Music/\n)" + forged +
                            R"(" names no clip in the resources store)");
    EXPECT_EQ(lines[1], file + R"(:5: node (1, 1): choice 2 "say \"hi\" \\ \u009b2J\r": BtnMusicPath )"
                               R"("Music/none" names no clip in the resources store)");
    EXPECT_EQ(lines[2], file + ": 2 problems");
}

// Status 2 means that the command could not do its work, as opposed to 1, which says that the
// check ran and found problems.
TEST_F(StoryToolTest, ExitStatusTwoWhenItCannotCheck) {
    const std::string clean = Story({Start(1, 1), End(1, 0), End(1, 1)});
    Put("broken.xml", storytools_test::Story({Start(1, 1), "<SceneNodeList Index=\"x\" MainCharacterNumber=\"1\" />"}));
    // An assets folder that exists but has no story panel template, so the buttons cannot be
    // counted.
    Put("bare/Resources/Images/a.svg", kImage);
    Put("markup.xml", storytools_test::Story({Start(1, 1), End(1, 0), End(2, 1),
                                              Dialogue(1, 1, {Choice("马上出门 & 去找 <快>", 2), Choice("留", 2)})}));
    // Arguments and how the error must begin. Some entries give the whole line, others stop before
    // a part that depends on the system or the reader.
    struct Case {
        std::vector<std::string> args;
        std::string err;  // the start of standard error
    };
    const Case cases[] = {
        {{"check", "--assets", Assets(), PathOf("none.xml")}, PathOf("none.xml") + ": cannot open the file: "},
        {{"check", "--assets", Assets(), PathOf("broken.xml")},
         PathOf("broken.xml") + ":4: node (x, 1): the file does not read as a story: "},
        {{"check", "--assets", Assets(), PathOf("markup.xml")},
         PathOf("markup.xml") + ":6: node (1, 1): the file does not read as a story: not well-formed XML: a \"&\" that "
                                "starts no reference (write \"&amp;\")\n"},
        {{"check", "--assets", PathOf("nowhere"), clean}, "vesk story check: the assets folder " + PathOf("nowhere")},
        {{"check", "--assets", PathOf("bare"), clean},
         "vesk story check: cannot count the story panel's choice buttons: the resources store has no story panel "
         "template \"UI/Panel-SceneUI\""},
        {{"check", "--assets"}, "vesk story check: --assets wants a value\n"},
        {{"check"}, "vesk story check: no story file named\n"},
        {{"check", clean, clean}, "vesk story check: one story file at a time"},
        {{"check", "-o", "x", clean}, "vesk story check: unknown option -o\n"},
        {{"graph", PathOf("broken.xml")}, PathOf("broken.xml") + ":4: node (x, 1): the file does not read as a story: "},
        {{"graph", "-o", PathOf("no/such/folder/g.dot"), clean}, "vesk story graph: cannot write "},
        {{"draw", clean}, "vesk story: unknown command draw\n"},
        {{}, "usage: vesk story check"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(Run(c.args), 2);
        EXPECT_TRUE(m_err.str().starts_with(c.err)) << m_err.str();
        // Nothing may go to standard output when the work fails, so a caller that pipes it never
        // takes an error for a report or a graph.
        EXPECT_EQ(m_out.str(), "");
    }
}

// Without --assets the check takes $VESK_ASSETS, else the assets the program finds from its own folder.
TEST_F(StoryToolTest, CheckFallsBackOnTheEnvironmentThenTheProjectsAssets) {
    // Used later just to tell whether the variable was set, since the text it points to may no
    // longer be valid once the environment changes. The value itself is copied into saved.
    const char* before = std::getenv("VESK_ASSETS");
    const std::string saved = before ? before : "";
    // A card that needs no asset and leads to itself: clean wherever a story panel template is.
    const std::string file = Story({"<SceneNodeList xsi:type=\"SceneTimeNode\" Index=\"0\" MainCharacterNumber=\"-1\" "
                                    "DialogText=\"夜\" ToNextIndex=\"0\" />"});
    Put("bare/Resources/Images/a.svg", kImage);

    ::unsetenv("VESK_ASSETS");
    // This and the checks below use EXPECT and not ASSERT, because a failure must still reach the
    // lines that put the environment back.
    EXPECT_EQ(Run({"check", file}), 0) << m_err.str();
    ::setenv("VESK_ASSETS", PathOf("bare").c_str(), 1);
    // The same story now fails for want of a template, which shows that the variable wins over the
    // assets the program finds by itself.
    EXPECT_EQ(Run({"check", file}), 2);
    EXPECT_NE(m_err.str().find("has no story panel template"), std::string::npos) << m_err.str();

    // Unset and empty are different states, so a variable that was not there is removed again.
    // Other tests in this process see the environment that is left here.
    if (before) ::setenv("VESK_ASSETS", saved.c_str(), 1);
    else ::unsetenv("VESK_ASSETS");
}

// Help that was asked for goes to standard output with status 0. A call without any command also
// shows the usage, but on standard error and with status 2.
TEST_F(StoryToolTest, HelpForEachCommand) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"}, {"check", "--help"}, {"graph", "-h"}}) {
        SCOPED_TRACE(testing::PrintToString(args));
        EXPECT_EQ(Run(args), 0);
        EXPECT_TRUE(m_out.str().starts_with("usage: vesk story ")) << m_out.str();
        EXPECT_EQ(m_err.str(), "");
    }
    Run({"check", "--help"});
    EXPECT_NE(m_out.str().find("--assets DIR"), std::string::npos);
    EXPECT_NE(m_out.str().find("Exit status: 0"), std::string::npos);
    Run({"graph", "--help"});
    EXPECT_NE(m_out.str().find("-o OUT"), std::string::npos);
}

// One of each: the character choice, a card, a drawn choice, a choice under a condition, a target
// no node has, and a key taken twice.
TEST_F(StoryToolTest, GraphDrawsTheStory) {
    // The repeated ending (3, 1) is at position 7 counted from 0, which gives it the id dup7.
    // Edges to (3, 1) go to the first node with that key, and the duplicate stays without any.
    const std::string file =
        Story({Start(1, 1), End(1, 0), Card(1, 1, 2),
               Dialogue(2, 1,
                        {Choice("喊", 3, "ExistIndex2Random=\"true\" ToIndex1Random=\"4\""),
                         Choice("敲&quot;碗&quot;", 3, "ExistPreIndex=\"true\" PreIndex=\"1\" ToIndex3=\"5\""), Choice("走", 9)}),
               End(3, 1), End(4, 1), End(5, 1), End(3, 1)});
    // The whole graph is compared, so a change to order, style or spacing shows up here. The
    // delimiter "dot" is needed because the text itself contains a closing bracket followed by a
    // quote, which would end a plain raw literal. Ids are made of index and story line with "m"
    // for a minus, so (0, -1) becomes n0_m1. The "\n" in a label is a backslash and an n, left for
    // Graphviz to break the line.
    const std::string expected = R"dot(digraph story {
  rankdir=LR;
  node [fontname="sans-serif"];
  edge [fontname="sans-serif", fontsize=10];
  subgraph cluster_line_m1 {
    label="shared nodes (-1)";
    n0_m1 [label="(0, -1) start\n多尔万 / 老板", shape=house, style=filled, fillcolor="#f6d58e"];
  }
  subgraph cluster_line_0 {
    label="story line 0";
    n1_0 [label="(1, 0) ending\n完", shape=doubleoctagon, style=filled, fillcolor="#f7c6d0"];
  }
  subgraph cluster_line_1 {
    label="story line 1";
    n1_1 [label="(1, 1) card\n夜", shape=note, style=filled, fillcolor="#cfe3f7"];
    n2_1 [label="(2, 1) dialogue\n喵", shape=box, style="rounded,filled", fillcolor="#d3efc9"];
    n3_1 [label="(3, 1) ending\n完", shape=doubleoctagon, style=filled, fillcolor="#f7c6d0"];
    n4_1 [label="(4, 1) ending\n完", shape=doubleoctagon, style=filled, fillcolor="#f7c6d0"];
    n5_1 [label="(5, 1) ending\n完", shape=doubleoctagon, style=filled, fillcolor="#f7c6d0"];
    dup7 [label="(3, 1) ending\n完\n(key taken twice)", shape=box, style=dashed, color="#888888", fontcolor="#888888"];
    missing_n9_1 [label="(9, 1)\nno such node", shape=box, style=dashed, color=red, fontcolor=red];
  }
  n0_m1 -> n1_0 [label="多尔万 (ad)"];
  n0_m1 -> n1_1 [label="老板"];
  n1_1 -> n2_1 [label="next"];
  n2_1 -> n3_1 [label="喊 51%"];
  n2_1 -> n4_1 [label="喊 49%", style=dotted];
  n2_1 -> n3_1 [label="敲\"碗\""];
  n2_1 -> n5_1 [label="敲\"碗\" (after (1, 1))", style=dashed];
  n2_1 -> missing_n9_1 [label="走"];
}
)dot";
    EXPECT_EQ(Run({"graph", file}), 0);
    EXPECT_EQ(m_out.str(), expected);

    // With -o the graph goes to the file and standard output stays empty. The file must hold the
    // same bytes as the first run printed.
    EXPECT_EQ(Run({"graph", "-o", PathOf("story.dot"), file}), 0);
    EXPECT_EQ(m_out.str(), "");
    std::ifstream written(PathOf("story.dot"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), expected);
}

}  // namespace

namespace {

// The paid character ends at once; the free one reaches a dialogue (line 4) whose first choice
// draws between two endings and whose second holds under a history condition on the card.
class StoryPlayTest : public StoryToolTest {
protected:
    // The base class must run first, because Story writes into the folder it sets up. The card (1,
    // 1) lies on the one way to the dialogue, so the condition of the second choice holds whenever
    // that dialogue is shown. Its plain target 7 is then not taken and the third choice, to 9, is
    // not offered, which is why neither missing node stops a run.
    void SetUp() override {
        StoryToolTest::SetUp();
        m_file = Story({Start(1, 1), End(1, 0), Card(1, 1, 2),
                        Dialogue(2, 1,
                                 {Choice("喊", 3, "ExistIndex2Random=\"true\" ToIndex1Random=\"4\""),
                                  Choice("敲", 7, "ExistPreIndex=\"true\" PreIndex=\"1\" ToIndex3=\"5\""), Choice("走", 9)}),
                        End(3, 1), End(4, 1), End(5, 1)});
    }
    // Puts the command before the options and the story after them. The list is taken by value so
    // that the caller's case stays unchanged.
    int Play(std::vector<std::string> args, const std::string& input = "") {
        // An earlier run may have read to the end of the input, and setting a new text does not
        // reset that state by itself.
        m_in.clear();
        m_in.str(input);
        args.insert(args.begin(), "play");
        args.push_back(m_file);
        return Run(args);
    }
    // Returns what follows "route: " (7 characters) up to the end of that line, or an empty string
    // if no route was printed.
    std::string Route() const {
        const std::string out = m_out.str();
        const auto at = out.find("route: ");
        return at == std::string::npos ? "" : out.substr(at + 7, out.find('\n', at) - at - 7);
    }
    // Play reads it at each call, so a test can point it at another story halfway through.
    std::string m_file;
};

// In a route "=2=>" is the second choice taken, "c2=>" the second character taken without an ad,
// and a bare "=>" a card moving on. The option --character counts from 0, so 1 gives c2, and it
// answers again after a restart without using up a number. At an ending, choice 1 restarts, 2
// steps back and 3 quits.
TEST_F(StoryPlayTest, PlaysAGivenPathByThePanelsRulesAndPrintsTheRoute) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* route;
    } cases[] = {
        // the paid character: its video counts as watched
        {{"--choices", "1"}, 0, "(0, -1) =1=> (1, 0)"},
        // the history condition holds (the card (1, 1) was played): the second choice leads to
        // ToIndex3, and the third is not offered, so 3 is no choice here
        {{"--character", "1", "--choices", "2"}, 0, "(0, -1) c2=> (1, 1) => (2, 1) =2=> (5, 1)"},
        {{"--character", "1", "--choices", "3"}, 2, "(0, -1) c2=> (1, 1) => (2, 1)"},
        // restart from an ending, then the step back: the ending and the move to it go, and the
        // card before them plays again
        {{"--character", "1", "--choices", "2,1,2,2,2"}, 0,
         "(0, -1) c2=> (1, 1) => (2, 1) =2=> (5, 1) =1=> (0, -1) c2=> (1, 1) => (2, 1) =2=> (5, 1) =2=> (1, 1) => (2, 1) "
         "=2=> (5, 1)"},
        // a step back with two nodes behind the ending does nothing, and the menu comes again
        {{"--choices", "1,2,3"}, 0, "(0, -1) =1=> (1, 0) =3=> quit"},
    };
    // The route is compared for the refused choice as well: it is printed up to the node where
    // play stopped, along with status 2.
    for (const Case& c : cases) {
        EXPECT_EQ(Play(c.args), c.status) << c.route << "\n" << m_err.str();
        EXPECT_EQ(Route(), c.route) << m_out.str();
    }
    // The speaker is the name plate of the story line.
    Play({"--character", "1", "--choices", "2"});
    // The dialogue line itself names no speaker. The story line is 1, and the start node's second
    // entry, which leads there, has this name.
    EXPECT_NE(m_out.str().find("  老板: 喵\n"), std::string::npos) << m_out.str();
}

// The same 0..99 draw as the panel: the alternative on 51 and above, 49 times in 100.
TEST_F(StoryPlayTest, TheDrawPicksTheAlternativeAboutFortyNineTimesInAHundred) {
    // Seeds 0 to 399 make the outcome repeatable. The alternative takes 51 to 99 of the hundred
    // values, so about 196 of 400 runs are expected. The standard deviation is about 10, and the
    // bounds below leave some three and a half of them on each side.
    int alternative = 0;
    for (int seed = 0; seed < 400; ++seed) {
        ASSERT_EQ(Play({"--seed", std::to_string(seed), "--character", "1", "--choices", "1"}), 0);
        const std::string route = Route();
        // The star marks the alternative of a draw. A run without it must have gone to the
        // choice's ordinary target, so a third outcome fails.
        if (route.ends_with("=1*=> (4, 1)")) ++alternative;
        else EXPECT_TRUE(route.ends_with("=1=> (3, 1)")) << route;
    }
    EXPECT_GT(alternative, 160);
    EXPECT_LT(alternative, 232);
}

// Wrong or exhausted answers give status 2, while a story that breaks under a valid path gives 1.
TEST_F(StoryPlayTest, ErrorsNameWhatWentWrongWithTheExitStatusOfCheck) {
    struct Case {
        std::vector<std::string> args;
        std::string input;
        int status;
        std::string error;
    } cases[] = {
        {{"--choices", "9"}, "", 2, "choice 9 (number 1 of --choices) at node (0, -1), which offers 1 to 2"},
        {{"--character", "1", "--choices", ""}, "", 2, "--choices wants a whole number, not \"\""},
        {{"--character", "2"}, "", 2, "--character wants 0 or 1, not 2"},
        {{}, "", 2, "end of input at node (0, -1), before an ending"},
        {{"--character", "1"}, "x\n0\n", 2, "end of input at node (2, 1)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Play(c.args, c.input), c.status) << c.error;
        EXPECT_NE(m_err.str().find(c.error), std::string::npos) << m_err.str();
    }
    // A typed answer that is no choice asks again.
    EXPECT_EQ(Play({"--character", "1"}, "x\n0\nq\n"), 0);
    EXPECT_NE(m_out.str().find("type a number from 1 to 2, or q to quit"), std::string::npos);

    // A choice to a key that no node has breaks the story there, as the game's lookup would.
    m_file = Story({Start(1, 1), End(1, 0), Dialogue(1, 1, {Choice("走", 9)})});
    EXPECT_EQ(Play({"--choices", "2,1"}), 1);
    EXPECT_EQ(m_err.str(), m_file + ":5: node (1, 1): choice 1 leads to (9, 1), which no node has\n");
    // The same story plays through on the paid character's path, since a bad target matters just
    // when it is taken.
    EXPECT_EQ(Play({"--choices", "1"}, ""), 0);
    Put("broken.xml", "<SceneNodeFile");
    m_file = PathOf("broken.xml");
    EXPECT_EQ(Play({}), 2);
}

}  // namespace

namespace {

// What coverage files say of the play fixture: facts of this story count, those of another
// story (another tag) do not, and each unreached node, way of a choice and ending is listed
// with its line.
TEST_F(StoryPlayTest, CoverageReportsSharesPerStoryLineAndWhatNoRunReached) {
    std::ifstream in(m_file, std::ios::binary);
    // The brackets around the first iterator keep the compiler from taking the declaration for
    // that of a function.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The tag is made from the file's bytes, so facts recorded for one text do not count for
    // another. The tool must arrive at the same tag from the same file.
    const std::string tag = StoryCoverage::Tag(bytes);
    const std::string other = StoryCoverage::Tag("another story");
    // The first file has the free character's way as far as the dialogue.
    engine::CoverageFile::Merge(PathOf("a.coverage"), {StoryCoverage::NodeFact(tag, 0, -1),
                                                       StoryCoverage::ChoiceFact(tag, 0, -1, 2, ChoiceWay::Normal),
                                                       StoryCoverage::NodeFact(tag, 1, 1), StoryCoverage::NodeFact(tag, 2, 1)});
    // The second file adds the drawn alternative to ending (4, 1). Its last fact has the other
    // story's tag; if that were counted, ending (3, 1) would be missing from the list below.
    engine::CoverageFile::Merge(PathOf("b.coverage"), {StoryCoverage::ChoiceFact(tag, 2, 1, 1, ChoiceWay::Random),
                                                       StoryCoverage::NodeFact(tag, 4, 1), StoryCoverage::NodeFact(other, 3, 1)});
    EXPECT_EQ(Run({"coverage", m_file, PathOf("a.coverage"), PathOf("b.coverage")}), 0) << m_err.str();
    EXPECT_EQ(m_out.str(),
              "story line -1: nodes 1/1 (100%), choices 1/2 (50%), endings 0/0 (-)\n"
              "story line 0: nodes 0/1 (0%), choices 0/0 (-), endings 0/1 (0%)\n"
              "story line 1: nodes 3/5 (60%), choices 1/5 (20%), endings 1/3 (33%)\n"
              "total: nodes 4/7 (57%), choices 2/7 (28%), endings 1/4 (25%)\n"
              "not reached:\n" +
                  m_file + ":3: node (0, -1): character 1 \"多尔万\": never taken\n" +
                  m_file + ":4: node (1, 0): ending not reached\n" +
                  m_file + ":6: node (2, 1): choice 1 \"喊\": never taken\n" +
                  m_file + ":6: node (2, 1): choice 2 \"敲\": never taken\n" +
                  m_file + ":6: node (2, 1): choice 2 \"敲\" under its history condition: never taken\n" +
                  m_file + ":6: node (2, 1): choice 3 \"走\": never taken\n" +
                  m_file + ":7: node (3, 1): ending not reached\n" +
                  m_file + ":9: node (5, 1): ending not reached\n");

    // The first file alone reaches no ending, so all four are missing. Without --require-endings
    // gaps like these leave the status at 0, as the run above shows.
    EXPECT_EQ(Run({"coverage", "--require-endings", m_file, PathOf("a.coverage")}), 1);
    EXPECT_EQ(m_err.str(), "vesk story coverage: 4 of the story's endings not reached\n");
    // A line that is no fact makes the command fail and name the file and line, so a damaged file
    // is not taken for low coverage.
    Put("bad.coverage", "nodes\n");
    EXPECT_EQ(Run({"coverage", m_file, PathOf("bad.coverage")}), 2);
    EXPECT_NE(m_err.str().find("bad.coverage: line 1 is not"), std::string::npos) << m_err.str();
    EXPECT_EQ(Run({"coverage", m_file}), 2);
    EXPECT_NE(m_err.str().find("no coverage file named"), std::string::npos);
}

}  // namespace

namespace {

// Coloured by coverage: what a run reached keeps its look and its moves are bold, the rest is
// grey; drawn as SVG or PNG through Graphviz's library where the build has it.
TEST_F(StoryPlayTest, GraphColoursByCoverageAndDrawsPictures) {
    std::ifstream in(m_file, std::ios::binary);
    const std::string tag = StoryCoverage::Tag(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    engine::CoverageFile::Merge(PathOf("run.coverage"), {StoryCoverage::NodeFact(tag, 0, -1), StoryCoverage::NodeFact(tag, 1, 0),
                                                         StoryCoverage::ChoiceFact(tag, 0, -1, 1, ChoiceWay::Normal)});
    ASSERT_EQ(Run({"graph", "--coverage", PathOf("run.coverage"), m_file}), 0) << m_err.str();
    const std::string dot = m_out.str();
    // Cuts out one line of the graph from the given beginning, without its line break. The result
    // is empty if the beginning is not found, which then fails the checks below.
    const auto line = [&](const std::string& start) {
        const auto at = dot.find(start);
        return at == std::string::npos ? std::string() : dot.substr(at, dot.find('\n', at) - at);
    };
    // Compared in full, because a reached node must look just as it does in a graph without
    // coverage.
    EXPECT_EQ(line("n1_0 ["), "n1_0 [label=\"(1, 0) ending\\n完\", shape=doubleoctagon, style=filled, fillcolor=\"#f7c6d0\"];");
    EXPECT_NE(line("n1_1 [").find("fillcolor=\"#eeeeee\""), std::string::npos) << line("n1_1 [");
    EXPECT_NE(line("n0_m1 -> n1_0").find("penwidth=2.5"), std::string::npos) << line("n0_m1 -> n1_0");
    EXPECT_NE(line("n0_m1 -> n1_1").find("color=\"#bbbbbb\""), std::string::npos) << line("n0_m1 -> n1_1");

    EXPECT_EQ(Run({"graph", "--format", "jpeg", m_file}), 2);
    EXPECT_NE(m_err.str().find("--format wants dot, svg or png, not jpeg"), std::string::npos);
    // What follows depends on the build. Without Graphviz's library the command must fail with
    // status 2 and tell the user how to draw the picture with the dot program; the picture checks
    // are then left out.
    if (!GraphRenderer::Available()) {
        EXPECT_EQ(Run({"graph", "--format", "svg", m_file}), 2);
        EXPECT_NE(m_err.str().find("run dot -Tsvg on it"), std::string::npos) << m_err.str();
        return;
    }
    ASSERT_EQ(Run({"graph", "--format", "svg", "--coverage", PathOf("run.coverage"), "-o", PathOf("map.svg"), m_file}), 0)
        << m_err.str();
    std::ifstream svg(PathOf("map.svg"));
    const std::string picture((std::istreambuf_iterator<char>(svg)), std::istreambuf_iterator<char>());
    EXPECT_NE(picture.find("<svg"), std::string::npos);
    // The label is present as text in the SVG, which shows that the story was drawn and not an
    // empty picture.
    EXPECT_NE(picture.find("(1, 0) ending"), std::string::npos);
    ASSERT_EQ(Run({"graph", "--format", "png", m_file}), 0) << m_err.str();
    // The first six of the eight bytes that open a PNG file. The line break in them would show a
    // stream that changes line endings, which would ruin the picture.
    EXPECT_TRUE(m_out.str().starts_with("\x89PNG\r\n")) << m_out.str().substr(0, 8);
}

}  // namespace
