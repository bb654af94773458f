/*
 * Runs the assets tool in process over a folder written for the test, and judges it by its status
 * and by what it puts on its output and error streams. Each test makes an AssetsFolder, writes
 * files into it, and hands the command line to Check, which gathers the results into an Outcome.
 * The tests hold three statuses apart: 0 for a clean folder or a request for help, 1 for problems
 * found, 2 for arguments the tool cannot use.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/player/AssetsTool.h"

namespace {

namespace fs = std::filesystem;

// An assets folder made for the test, removed after it.
class AssetsFolder {
public:
    // The process id keeps test programs running side by side apart. Within one process the name
    // is the same each time, so two of these alive together would share one directory and the
    // second would wipe the first's files.
    AssetsFolder() : m_root(fs::temp_directory_path() / ("vesk-assets-check-" + std::to_string(::getpid()))) {
        fs::remove_all(m_root);
        fs::create_directories(m_root / "Resources");
    }
    ~AssetsFolder() { fs::remove_all(m_root); }
    void Write(const std::string& path, const std::string& bytes) const {
        fs::create_directories((m_root / fs::u8path(path)).parent_path());
        // The stream is a temporary, so the file is flushed and closed when the statement ends,
        // before the tool can read it. Binary mode keeps line ends and zero bytes as given.
        std::ofstream(m_root / fs::u8path(path), std::ios::binary) << bytes;
    }
    std::string path() const { return m_root.string(); }

private:
    fs::path m_root;
};

struct Outcome {
    int status;
    std::string out, err;
};

Outcome Check(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = engine::RunAssetsTool(args, [] {}, out, err);
    return {status, out.str(), err.str()};
}

constexpr const char* kSquare =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"><rect width=\"8\" height=\"8\"/></svg>";

TEST(AssetsCheck, ACleanFolderPassesAndSaysHowManyFilesItRead) {
    const AssetsFolder folder;
    folder.Write("Resources/Images/square.svg", kSquare);
    // A sprite is named from Resources without its extension: "Images/square" finds
    // Resources/Images/square.svg.
    folder.Write("Resources/UI/Panel.prefab", "<Template><Object name=\"P\"><Image sprite=\"Images/square\"/></Object></Template>");
    const Outcome run = Check({"check", folder.path()});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.out, folder.path() + ": no problems in 2 files\n");
}

// Every kind of problem on a line of its own: a picture's parts that are not drawn, a picture
// too large, a sound the device cannot play, a template and a scene naming files that are not
// there, a scene that does not read.
TEST(AssetsCheck, ReportsEveryProblemOfTheFolder) {
    const AssetsFolder folder;
    folder.Write("Resources/Images/label.svg",
                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\">\n<rect width=\"8\" height=\"8\"/>\n"
                 "<text dx=\"2\">hi</text>\n</svg>");
    folder.Write("Resources/Images/huge.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"9000\" height=\"10\"/>");
    // A WAV header of no channels.
    std::string wav = "RIFF";
    // The lengths are given because a literal with zero bytes would otherwise end at the first of
    // them.
    wav += std::string("\x24\0\0\0", 4) + "WAVEfmt " + std::string("\x10\0\0\0\x01\0\0\0\x44\xac\0\0\x88\x58\x01\0\x02\0\x10\0", 20) +
           "data" + std::string(4, '\0');
    folder.Write("Resources/Sounds/click.wav", wav);
    folder.Write("Resources/UI/Panel.prefab",
                 "<Template>\n<Object name=\"P\">\n<Image sprite=\"Images/gone\"/>\n</Object>\n</Template>");
    folder.Write("Scenes/Main.scene",
                 "<Scene>\n<Object name=\"S\">\n<AudioSource clip=\"Sounds/none\"/>\n</Object>\n</Scene>");
    folder.Write("Scenes/Broken.scene", "<Scene><Object name=\"S\"><NoSuchKind/></Object></Scene>");
    const Outcome run = Check({"check", folder.path()});
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    // Each text is searched for on its own, so the order of the report is free. The closing count,
    // one problem from each of the six files, fails the test if the tool finds more than those
    // listed.
    for (const std::string& expected : {
             std::string("uses dx on <text> (line 3), which is not drawn"),
             std::string("Resources/Images/huge.svg: "),
             std::string("Resources/Sounds/click.wav: "),
             std::string("Resources/UI/Panel.prefab:3: <Image> sprite names \"Images/gone\", which no file gives"),
             std::string("Scenes/Main.scene:3: <AudioSource> clip names \"Sounds/none\", which no file gives"),
             std::string("Broken.scene"),
             std::string(": 6 problems in 6 files\n"),
         })
        EXPECT_NE(run.out.find(expected), std::string::npos) << "no \"" << expected << "\" in:\n" << run.out;
}

TEST(AssetsCheck, ACommandLineOrFolderItCannotUseIsStatusTwo) {
    const AssetsFolder folder;
    // In turn: no command, an unknown command, two folders, an unknown option, and a folder that
    // was never made.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"lint"}, {"check", "a", "b"}, {"check", "--fast"}, {"check", folder.path() + "/none"}}) {
        const Outcome run = Check(args);
        EXPECT_EQ(run.status, 2) << run.out;
        EXPECT_FALSE(run.err.empty());
    }
    EXPECT_EQ(Check({"check", "--help"}).status, 0);
}

}  // namespace
