/*
 * Merges sets of facts into a coverage file and checks both what Read() returns and the exact text
 * on disk. The cases cover repeated runs, runs at the same time and a file of another kind, each
 * in a directory of its own.
 */
#include "engine/player/CoverageFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using engine::CoverageFile;
using Facts = std::set<std::string>;

class CoverageFileTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run in parallel out of each other's
        // directory.
        m_dir = fs::temp_directory_path() / ("vesk-coverage-" + std::to_string(::getpid()) + "-" +
                                             testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
        m_file = m_dir / "run.coverage";
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path m_dir, m_file;
};

TEST_F(CoverageFileTest, RunsMergeIntoOneSortedFileAndAMissingFileHoldsNothing) {
    EXPECT_EQ(CoverageFile::Read(m_file), Facts{});
    CoverageFile::Merge(m_file, {"b 2", "a 1"});
    // "a 1" comes a second time and must be stored once; the first merge is given out of order to
    // show the sorting.
    CoverageFile::Merge(m_file, {"c 3", "a 1"});
    EXPECT_EQ(CoverageFile::Read(m_file), (Facts{"a 1", "b 2", "c 3"}));
    std::ifstream in(m_file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, std::string(CoverageFile::kHeader) + "\na 1\nb 2\nc 3\n");
    // Nothing is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);
}

TEST_F(CoverageFileTest, RunsSideBySideLoseNothing) {
    std::vector<std::thread> runs;
    for (int run = 0; run < 8; ++run)
        runs.emplace_back([this, run] {
            // Every fact is distinct, so 8 threads with 20 merges each must leave 160. A merge
            // that wrote back an outdated read would lose some and lower the count.
            for (int i = 0; i < 20; ++i) CoverageFile::Merge(m_file, {"run " + std::to_string(run) + " " + std::to_string(i)});
        });
    for (std::thread& t : runs) t.join();
    EXPECT_EQ(CoverageFile::Read(m_file).size(), 160u);
}

TEST_F(CoverageFileTest, AFileThatIsNoCoverageFileIsRefusedAndKept) {
    std::ofstream(m_file) << "<story/>\n";
    try {
        CoverageFile::Merge(m_file, {"a 1"});
        // FAIL() records the failure and returns from the test, so the checks below run only after
        // the expected exception.
        FAIL() << "no error";
    } catch (const engine::CoverageFileError& e) {
        EXPECT_EQ(std::string(e.what()), "coverage file " + m_file.string() + ": line 1 is not \"" + CoverageFile::kHeader + "\"");
    }
    EXPECT_THROW(CoverageFile::Read(m_file), engine::CoverageFileError);
    // The foreign file is read again to show that the refused merge did not overwrite it.
    std::ifstream in(m_file);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "<story/>");
}

}  // namespace
