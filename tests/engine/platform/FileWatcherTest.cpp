/*
 * Plays one sequence of file changes against both ways of watching, by notification and by
 * polling, and expects each change to be reported by just one call of Changed. The order matters:
 * every question comes straight after the writes it is about, and a report clears what it reports.
 */
#include "engine/platform/FileWatcher.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using engine::FileWatcher;
using Files = std::set<fs::path>;

class FileWatcherTest : public testing::TestWithParam<FileWatcher::Mode> {
protected:
    void SetUp() override {
        // The process id and the mode keep runs that overlap, and the two modes, out of each
        // other's folder.
        m_dir = fs::temp_directory_path() / ("vesk-watch-" + std::to_string(::getpid()) + "-" +
                                             std::to_string(static_cast<int>(GetParam())));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    void Write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

    fs::path m_dir;
};

TEST_P(FileWatcherTest, EveryKindOfChangeIsSeenOnceAndNothingElse) {
    FileWatcher watcher(GetParam());
    // A watcher that fell back to the other mode would make both runs test the same thing.
    ASSERT_EQ(watcher.mode(), GetParam());
    const fs::path story = m_dir / "story.xml", later = m_dir / "later.xml", other = m_dir / "other.xml";
    Write(story, "one");
    watcher.Add(story);
    watcher.Add(later);  // not there yet
    EXPECT_EQ(watcher.Changed(), Files{});

    Write(other, "not watched");
    EXPECT_EQ(watcher.Changed(), Files{});

    // The new text differs in length as well, so the change shows even if both writes carry the
    // same time stamp.
    Write(story, "two, longer");  // written in place
    EXPECT_EQ(watcher.Changed(), Files{story});
    EXPECT_EQ(watcher.Changed(), Files{});

    Write(m_dir / "story.xml.tmp", "three");  // an editor's save: a new file renamed over it
    fs::rename(m_dir / "story.xml.tmp", story);
    EXPECT_EQ(watcher.Changed(), Files{story});

    Write(later, "made");  // created
    EXPECT_EQ(watcher.Changed(), Files{later});
    fs::remove(story);  // removed
    EXPECT_EQ(watcher.Changed(), Files{story});
}

INSTANTIATE_TEST_SUITE_P(NotifyAndPoll, FileWatcherTest, testing::Values(FileWatcher::Mode::Notify, FileWatcher::Mode::Poll));

}  // namespace
