// Where documents come from and go to: the resources store, the persistent-data folder (paths
// used as they stand, files replaced whole or not at all), the streaming-assets folder (later
// frames, through the game manager), and the base loader's defaults.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "DocumentsFixture.h"
#include "SampleDocument.h"
#include "StoryShapedDocument.h"
#include "engine/core/ErrorBoundary.h"
#include "engine/core/Log.h"
#include "framework/assets/TextLoader.h"
#include "framework/assets/TextSystem.h"
#include "framework/core/GameManager.h"

using Vesk::Basic::TextLoader;
using Vesk::Basic::TextSystem;
using Vesk::Basic::XmlDocumentError;
using namespace documents_test;

namespace {

// The declaration says utf-16 although the literal is stored as single bytes. The tests that read
// this text back expect Volume 3 and the name, so a reader that obeyed the declared encoding would
// fail them.
constexpr const char* kSettings = R"(<?xml version="1.0" encoding="utf-16"?>
<Settings Volume="3"><Name>from the file</Name></Settings>)";

// Turns a throw into its text so that a test can compare the whole message with EXPECT_EQ. A call
// that throws nothing gives "no error", which equals none of the expected messages, so a missing
// exception shows up as a plain mismatch.
std::string Message(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

class TextSystemTest : public DocumentsTest {};

struct ResourceCut {
    const char* asked;
    const char* stored;  // the file in the store
};

// The parameter comes in through WithParamInterface because DocumentsTest is the test base
// already; TestWithParam would bring in a second one.
class TextSystemResources : public DocumentsTest, public ::testing::WithParamInterface<ResourceCut> {};

// The cut falls at the first point of the whole path, not at the extension of its last part.
// "Texts/SceneNodeFile.json.xml" is looked up as "Texts/SceneNodeFile", and "Texts.v2/Story.xml"
// as "Texts", since the point in the folder name comes first. The stored file's own extension
// plays no part in the match: both an .xml and a .txt file are found.
TEST_P(TextSystemResources, CutThePathAtItsFirstPoint) {
    Put(GetParam().stored, kSettings);
    const auto settings = TextSystem::ReadFromResourcesPath<sample::Settings>(GetParam().asked);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(*settings, (sample::Settings{3, "from the file"}));
}

INSTANTIATE_TEST_SUITE_P(Paths, TextSystemResources,
                         ::testing::Values(ResourceCut{"Texts/SceneNodeFile.xml", "Texts/SceneNodeFile.xml"},
                                           ResourceCut{"Texts/SceneNodeFile", "Texts/SceneNodeFile.txt"},
                                           ResourceCut{"Texts/SceneNodeFile.json.xml", "Texts/SceneNodeFile.xml"},
                                           ResourceCut{"Texts.v2/Story.xml", "Texts.txt"}));

TEST_F(TextSystemTest, AResourcePathNamingNoTextAssetFailsNamingWhatWasLookedUp) {
    // The file stands exactly at the path asked for, yet the lookup is for "Texts", so the error
    // names the cut path and not the one passed in.
    Put("Texts.v2/Story.xml", kSettings);
    EXPECT_EQ(Message([] { TextSystem::ReadFromResourcesPath<sample::Settings>("Texts.v2/Story.xml"); }),
              "ReadFromResourcesPath: no text asset at the resource path \"Texts\"");
    Put("Texts/Broken.xml", "<Settings Volume=\"loud\"/>");
    // The document's name in the message is the cut path too, hence "Texts/Broken" without its
    // extension.
    EXPECT_EQ(Message([] { TextSystem::ReadFromResourcesPath<sample::Settings>("Texts/Broken.xml"); }),
              "XML document Settings (Texts/Broken), line 1: attribute \"Volume\" of element \"Settings\" is \"loud\", "
              "which is not an integer of 32 bits");
}

TEST_F(TextSystemTest, AWrittenDocumentIsUtf8WithoutByteOrderMarkAndReadsBackEqual) {
    const std::string file = (Persistent() / "story.xml").string();
    const story_shape::SceneNodeFile story = story_shape::MakeStory(6);
    ASSERT_TRUE(TextSystem::WriteToPersistentPath(file, story));

    const std::string bytes = ReadFile(file);
    // Searching backwards from position 0 can match only at the very start, so this is a "starts
    // with" check. A byte-order mark would push the declaration three bytes along and make it
    // fail.
    EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"utf-16\"?>\n<SceneNodeFile ", 0), 0u);
    // The characters must stand in the file as their UTF-8 bytes, neither as character references
    // nor in the utf-16 that the declaration names.
    EXPECT_NE(bytes.find("小猫"), std::string::npos);
    const auto back = TextSystem::ReadFromPersistentPath<story_shape::SceneNodeFile>(file);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(story_shape::SameNodes(story, *back));
}

// Changes the working folder for one test.
class InFolder {
public:
    // The old folder is taken in the initializer list, before the body changes it. The working
    // folder belongs to the whole process, so while the object lives every relative path resolves
    // against the new one.
    explicit InFolder(const std::filesystem::path& folder) : m_old(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    // Runs also when a failed ASSERT returns early from the test, so later tests in the same
    // process do not start in a temporary folder.
    ~InFolder() { std::filesystem::current_path(m_old); }
    // A copy would set the folder back a second time, at the end of its own life.
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    std::filesystem::path m_old;
};

TEST_F(TextSystemTest, PersistentPathsAreUsedAsTheyStandNotJoinedToThePersistentFolder) {
    std::filesystem::create_directories(TempPath() / "work");
    {
        // The inner block ends the stay in "work" before the checks below, so that the last of
        // them resolves the same bare name against the restored folder.
        InFolder work(TempPath() / "work");
        ASSERT_TRUE(TextSystem::WriteToPersistentPath("Bare.xml", sample::Settings{8, "bare"}));
        EXPECT_EQ(TextSystem::ReadFromPersistentPath<sample::Settings>("Bare.xml")->Volume, 8);
    }
    EXPECT_TRUE(std::filesystem::exists(TempPath() / "work" / "Bare.xml"));
    EXPECT_FALSE(std::filesystem::exists(Persistent() / "Bare.xml"));
    // The bare name now points at no file. A loader that fell back on another folder would not
    // throw here.
    EXPECT_THROW(TextSystem::ReadFromPersistentPath<sample::Settings>("Bare.xml"), std::system_error);
}

TEST_F(TextSystemTest, WritingReplacesTheFileWholeSoAReaderOfTheOldOneSeesItIntact) {
    const std::filesystem::path file = Persistent() / "settings.xml";
    WriteFile(file, kSettings);
    // Opened before the write, so the stream stays tied to the old file. On POSIX systems a rename
    // gives the name to a new file, while an open descriptor keeps the old one readable to its
    // end; writing in place would let this reader see new bytes.
    std::ifstream oldReader(file, std::ios::binary);

    ASSERT_TRUE(TextSystem::WriteToPersistentPath(file.string(), sample::Settings{1, "new"}));

    EXPECT_EQ(ReadRest(oldReader), kSettings);
    EXPECT_EQ(*TextSystem::ReadFromPersistentPath<sample::Settings>(file.string()), (sample::Settings{1, "new"}));
    // A temporary file left over from the write would turn up in this listing.
    EXPECT_EQ(Listing(Persistent()), (std::vector<std::string>{"settings.xml"}));
}

TEST_F(TextSystemTest, AFailedWriteLeavesTheOldFileAsItWasAndNothingBesideIt) {
    const std::filesystem::path file = Persistent() / "settings.xml";
    WriteFile(file, kSettings);
    std::filesystem::create_directories(Persistent() / "folder");

    // The three failures come at different stages: the target is of the wrong kind, its parent
    // folder does not exist, and the document itself cannot be written as XML.
    EXPECT_EQ(Message([&] { TextSystem::WriteToPersistentPath((Persistent() / "folder").string(), sample::Settings{}); }),
              "cannot write the file \"" + (Persistent() / "folder").string() +
                  "\" (it is a folder, not a regular file): Is a directory");
    EXPECT_EQ(Message([&] {
                  TextSystem::WriteToPersistentPath((Persistent() / "missing" / "x.xml").string(), sample::Settings{});
              }),
              "cannot write the file \"" + (Persistent() / "missing" / "x.xml").string() +
                  "\" (making a new file beside it): No such file or directory");
    // U+0001 has no form in XML, so the serializer throws. The target must still hold its old
    // content, which the checks below confirm.
    EXPECT_THROW(TextSystem::WriteToPersistentPath(file.string(), sample::Settings{1, "\x01"}), XmlDocumentError);

    EXPECT_EQ(ReadFile(file), kSettings);
    EXPECT_EQ(Listing(Persistent()), (std::vector<std::string>{"folder", "settings.xml"}));
    // The temporary file must not be left inside the folder that was wrongly named as the target
    // either.
    EXPECT_TRUE(std::filesystem::is_empty(Persistent() / "folder"));
}

// A rename would put a regular file in the place of a pipe or a device, and leave the other
// names of a hard-linked file with the old content.
TEST_F(TextSystemTest, WhatIsNoRegularFileIsRefusedAndAHardLinkedFileIsWrittenInPlace) {
    const std::filesystem::path pipe = Persistent() / "pipe";
    // Nothing reads from this pipe, and a blocking open for writing would wait for a reader
    // forever. The refusal therefore has to come from looking at the file's type before opening
    // it.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(Message([&] { TextSystem::WriteToPersistentPath(pipe.string(), sample::Settings{}); }),
              "cannot write the file \"" + pipe.string() + "\" (it is a named pipe, not a regular file): Operation not supported");
    EXPECT_EQ(std::filesystem::status(pipe).type(), std::filesystem::file_type::fifo);

    const std::filesystem::path file = Persistent() / "settings.xml";
    const std::filesystem::path other = Persistent() / "other-name.xml";
    WriteFile(file, kSettings + std::string(100, ' '));
    std::filesystem::create_hard_link(file, other);
    ASSERT_TRUE(TextSystem::WriteToPersistentPath(file.string(), sample::Settings{3, "both names"}));
    EXPECT_EQ(TextSystem::ReadFromPersistentPath<sample::Settings>(other.string())->Name, "both names");
    EXPECT_EQ(ReadFile(other), ReadFile(file));
    // After a rename the name written to would stand for a new file with a link count of 1, and
    // the other name would keep the old text.
    EXPECT_EQ(std::filesystem::hard_link_count(file), 2u);
    EXPECT_EQ(Listing(Persistent()), (std::vector<std::string>{"other-name.xml", "pipe", "settings.xml"}));
}

TEST_F(TextSystemTest, WritingThroughASymbolicLinkReplacesTheFileItNamesAndKeepsItsMode) {
    const std::filesystem::path target = Persistent() / "real.xml";
    const std::filesystem::path link = Persistent() / "link.xml";
    WriteFile(target, kSettings);
    // Read and write for the owner alone is narrower than what a new file commonly gets, so a
    // replacement that did not take over the mode would show.
    std::filesystem::permissions(target, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::filesystem::create_symlink(target, link);

    ASSERT_TRUE(TextSystem::WriteToPersistentPath(link.string(), sample::Settings{2, "via the link"}));

    // A rename onto the link's own path would have put a regular file in its place and left the
    // target with the old text.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(TextSystem::ReadFromPersistentPath<sample::Settings>(target.string())->Name, "via the link");
    EXPECT_EQ(std::filesystem::status(target).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(TextSystemTest, AMissingOrFaultyPersistentFileFailsWithItsError) {
    const std::string missing = (Persistent() / "none.xml").string();
    EXPECT_EQ(Message([&] { TextSystem::ReadFromPersistentPath<sample::Settings>(missing); }),
              "cannot open the file \"" + missing + "\": No such file or directory");
    // A folder can be opened for reading on POSIX systems and fails only at the read itself, which
    // is why this message says "cannot read" where the missing file gives "cannot open".
    EXPECT_EQ(Message([&] { TextSystem::ReadFromPersistentPath<sample::Settings>(Persistent().string()); }),
              "cannot read the file \"" + Persistent().string() + "\": Is a directory");
    const std::filesystem::path faulty = Persistent() / "faulty.xml";
    WriteFile(faulty, "<Settings>\n  <Name>x</Nam>\n</Settings>");
    // Here the message holds the full path with its extension, unlike that of a resource, because
    // persistent paths are not cut.
    EXPECT_EQ(Message([&] { TextSystem::ReadFromPersistentPath<sample::Settings>(faulty.string()); }),
              "XML document Settings (" + faulty.string() +
                  "), line 2: not well-formed XML: the end tag </Nam> does not close the open element <Name>");
}

// Base for reads that finish in later frames. Nothing goes on by itself: a test starts a read and
// then has to run the frames in which it completes.
class StreamingTest : public DocumentsTest {
protected:
    void SetUp() override {
        DocumentsTest::SetUp();
        // The game manager turns the log off on its first frame; the lines looked for come later.
        StartedGameManager();
        engine::Log::SetEnabled(true);
    }

    // Frames until `done` holds, at most a second's worth.
    void FramesUntil(const std::function<bool()>& done) {
        // The condition is tested before each frame, so one that holds already costs none. Running
        // out of frames is not reported, so the caller has to check the outcome itself.
        for (int i = 0; i < 60 && !done(); ++i) Frame();
    }
};

TEST_F(StreamingTest, TwoReadsStartedInOneFrameCompleteIndependentlyInLaterFrames) {
    WriteFile(Streaming() / "a.xml", "<Settings Volume=\"1\"/>");
    WriteFile(Streaming() / "Sub" / "b.xml", "<Settings Volume=\"2\"/>");
    engine::LogCapture log;
    std::vector<int> a, b;

    // A null document would be recorded as -1, which keeps "called with nothing" apart from "not
    // called".
    TextSystem::ReadFromSteamingAssetsPath<sample::Settings>(
        "a.xml", [&](std::unique_ptr<sample::Settings> s) { a.push_back(s ? s->Volume : -1); });
    TextSystem::ReadFromSteamingAssetsPath<sample::Settings>(
        "Sub/b.xml", [&](std::unique_ptr<sample::Settings> s) { b.push_back(s ? s->Volume : -1); });
    // Neither read may finish inside the call that starts it, even though both files are there.
    EXPECT_TRUE(a.empty() && b.empty());
    EXPECT_FALSE(log.Contains("文档加载完成"));

    FramesUntil([&] { return !a.empty() && !b.empty(); });
    // Three frames more give a callback that fires twice the time to do so; its vector would then
    // hold two entries.
    Frames(3);
    EXPECT_EQ(a, std::vector<int>{1});
    EXPECT_EQ(b, std::vector<int>{2});
    EXPECT_TRUE(log.Contains("文档加载完成 PATH=a.xml"));
    EXPECT_TRUE(log.Contains("文档加载完成 PATH=Sub/b.xml"));
    EXPECT_EQ(engine::CaughtErrors::Count(), 0u);
}

TEST_F(StreamingTest, AReadWithoutCallbackStillLogsItsCompletion) {
    WriteFile(Streaming() / "a.xml", "<Settings/>");
    engine::LogCapture log;
    // With no callback the log line is the only sign that the read has finished.
    TextSystem::ReadFromSteamingAssetsPath<sample::Settings>("a.xml", nullptr);
    FramesUntil([&] { return log.Contains("文档加载完成 PATH=a.xml"); });
    EXPECT_TRUE(log.Contains("文档加载完成 PATH=a.xml"));
}

struct StreamingFault {
    const char* path;
    const char* content;  // none: no file
    const char* message;  // the start of the caught error
};

class StreamingFaults : public StreamingTest, public ::testing::WithParamInterface<StreamingFault> {};

TEST_P(StreamingFaults, EndTheTaskWithTheErrorWithoutCallbackOrCompletionLine) {
    // A case without content writes no file, so the request itself has to fail.
    if (GetParam().content) WriteFile(Streaming() / GetParam().path, GetParam().content);
    engine::LogCapture log;
    int calls = 0;
    TextSystem::ReadFromSteamingAssetsPath<sample::Settings>(GetParam().path,
                                                              [&](std::unique_ptr<sample::Settings>) { ++calls; });
    // Waits for the caught error, since no callback is due. The frames after it would let a late
    // callback or a second error show up.
    FramesUntil([] { return engine::CaughtErrors::Count() > 0; });
    Frames(3);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(log.Contains("文档加载完成"));
    const auto errors = engine::CaughtErrors::Since(0);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message.rfind(GetParam().message, 0), 0u) << errors[0].message;
}

// The first case fails at the request and the second while the delivered text is read. Only the
// start of each message is given, as the first goes on with a location that depends on the
// temporary folder.
INSTANTIATE_TEST_SUITE_P(
    Faults, StreamingFaults,
    ::testing::Values(StreamingFault{"none.xml", nullptr, "ReadFromSteamingAssetsPath: the request for \"file://"},
                      StreamingFault{"bad.xml", "<Settings Volume='x'/>",
                                     "XML document Settings (bad.xml), line 1: attribute \"Volume\""}));

// A loader that overrides nothing: the defaults.
class BareLoader : public TextLoader {
public:
    BareLoader() = default;
};

TEST_F(TextSystemTest, TheBaseLoaderOnlyChecksThatFilesAreThere) {
    BareLoader loader;
    int calls = 0;
    const auto count = [&](std::unique_ptr<sample::Settings>) { ++calls; };

    EXPECT_EQ(Message([&] { loader.ReadFromSteamingAssetsPath<sample::Settings>("none.xml", count); }),
              "ReadFromSteamingAssetsPath() is error! path=none.xml");
    EXPECT_EQ(Message([&] { loader.ReadFromPersistentPath<sample::Settings>("none.xml"); }),
              "ReadFromPersistentPath() is error! path=none.xml");

    WriteFile(Streaming() / "a.xml", kSettings);
    WriteFile(Persistent() / "a.xml", kSettings);
    Put("Texts/a.xml", kSettings);
    // With the file in place the default neither throws nor uses the callback. The frames are run
    // so that a delayed call would still be counted.
    loader.ReadFromSteamingAssetsPath<sample::Settings>("a.xml", count);
    Frames(5);
    EXPECT_EQ(calls, 0);
    // The file holds a valid document and the result is still null: the default looks for the file
    // but builds nothing from it.
    EXPECT_EQ(loader.ReadFromPersistentPath<sample::Settings>("a.xml"), nullptr);
    EXPECT_EQ(loader.ReadFromResourcesPath<sample::Settings>("Texts/a.xml"), nullptr);
    EXPECT_FALSE(loader.WriteToPersistentPath(Persistent().string() + "/b.xml", sample::Settings{}));
    EXPECT_FALSE(std::filesystem::exists(Persistent() / "b.xml"));
}

class CopyTest : public StreamingTest {
protected:
    void Copy(const std::string& path) {
        // The copy is a task that the game manager has to run. It has no callback to wait for, so
        // a fixed ten frames are allowed.
        Vesk::Basic::GameManager::Instance()->StartTask(TextLoader::CopyToPersistentDataPath(path));
        Frames(10);
    }
};

TEST_F(CopyTest, CopiesTheBytesOfAStreamingAssetIntoThePersistentFolder) {
    // The length is passed because the first byte is zero, at which a plain C string would end.
    // The blank after \xFF also ends that escape; without it the "b" would be taken as another hex
    // digit. The lone FF byte and the CR LF would expose any treatment as text.
    const std::string bytes("\x00\xFF binary\r\n", 11);
    WriteFile(Streaming() / "data.bin", bytes);
    WriteFile(Persistent() / "data.bin", "old");
    Copy("data.bin");
    EXPECT_EQ(ReadFile(Persistent() / "data.bin"), bytes);
    EXPECT_EQ(Listing(Persistent()), std::vector<std::string>{"data.bin"});
}

TEST_F(CopyTest, AMissingOrEmptySourceWritesNothing) {
    // The old content shows that an empty source does not cut an existing file down to nothing.
    WriteFile(Persistent() / "empty.bin", "kept");
    WriteFile(Streaming() / "empty.bin", "");
    Copy("empty.bin");
    Copy("none.bin");
    EXPECT_EQ(ReadFile(Persistent() / "empty.bin"), "kept");
    EXPECT_EQ(Listing(Persistent()), std::vector<std::string>{"empty.bin"});
    // Neither the missing nor the empty source counts as a caught error, so a caller cannot learn
    // of them from there.
    EXPECT_EQ(engine::CaughtErrors::Count(), 0u);
}

}  // namespace
