/*
 * Checks that PlayerPrefs stores typed values by key in an XML file in the platform's data folder,
 * and that it keeps working when that file cannot be used. A test points Platform at a temporary
 * folder and calls Reload, after which the first access reads the file and a successful change
 * writes it at once. Another Reload drops what is in memory, which is how the tests tell stored
 * values from remembered ones. Failures are counted by taking a mark in CaughtErrors or capturing
 * the log before the first access. Some tests fork a second process to compete for the lock file.
 */
#include "engine/platform/PlayerPrefs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <string_view>
#include <vector>

#include <bit>
#include <climits>
#include <cstdint>
#include <fstream>
#include <functional>
#include <limits>
#include <pugixml.hpp>
#include <sstream>
#include <stdexcept>

#include "TempFolder.h"
#include "engine/core/ErrorBoundary.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are, so contents can be compared exactly. A file that cannot
// be opened reads as an empty string.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Replaces what the file held. The folder must exist already, as a stream creates the file but not
// its parents.
void WriteFile(const fs::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// Gives each test its own data folder, which does not exist until something asks for it. Tests
// that plant a file before using PlayerPrefs therefore create the folder themselves.
class PlayerPrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The path has to be set before Reload, so that the first access in the test looks in this
        // test's folder. Reload also ends a memory-only run left by an earlier test.
        Platform::ResetToDefaults();
        Platform::SetPersistentDataPath(m_data.string());
        PlayerPrefs::Reload();
    }
    void TearDown() override {
        PlayerPrefs::Reload();
        Platform::ResetToDefaults();
    }

    fs::path File() const { return m_data / "PlayerPrefs.xml"; }
    // The names in the data folder beside the file, its lock and its kept corrupt copy, sorted.
    std::vector<std::string> Leftovers() const {
        // The data folder must exist when this runs, since the iterator throws on a missing one.
        // Its order is unspecified, hence the sort before names are compared.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_data)) {
            const std::string name = entry.path().filename().string();
            if (name != "PlayerPrefs.xml" && name != ".PlayerPrefs.xml.lock" && name != "PlayerPrefs.xml.corrupt")
                names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Must stay declared before m_data, whose initialiser uses it; members are initialised in the
    // order of declaration.
    test::TempFolder m_temp;
    fs::path m_data = m_temp.path() / "saved data";
};

TEST_F(PlayerPrefsTest, ValuesOfEveryTypeSurviveAReload) {
    const int ints[] = {0, -1, 42, INT_MIN, INT_MAX};
    // Values that careless text conversion would lose: 0.1 and 1/3 need enough digits, -0 needs
    // its sign, and the smallest, largest and infinite ones test the ends of the range. 16777217
    // does not fit a float and is already rounded to 16777216 here.
    const float floats[] = {0.1f,
                            -0.0f,
                            1.0f / 3.0f,
                            16777217.0f,
                            std::numeric_limits<float>::min(),
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::max(),
                            -std::numeric_limits<float>::infinity()};
    // Text that XML tends to alter: outer spaces, line ends (a parser may turn "\r\n" into "\n"),
    // markup characters, and control characters that XML 1.0 does not allow.
    const std::string strings[] = {"", "  leading and trailing  ", "line one\nline two\r\n\tend",
                                   "<tag attr=\"x\"> & 'y'", "你好，世界", "\x01\x1f control"};
    for (std::size_t i = 0; i < std::size(ints); ++i) PlayerPrefs::SetInt("int" + std::to_string(i), ints[i]);
    for (std::size_t i = 0; i < std::size(floats); ++i) PlayerPrefs::SetFloat("float" + std::to_string(i), floats[i]);
    for (std::size_t i = 0; i < std::size(strings); ++i)
        PlayerPrefs::SetString("string" + std::to_string(i), strings[i]);
    PlayerPrefs::SetInt("键 with <odd> \"chars\"", 7);

    // Without this the getters would answer from memory and the file would not be tested at all.
    PlayerPrefs::Reload();

    // The default, 99, is not among the stored values, so a lost key cannot pass for a stored one.
    for (std::size_t i = 0; i < std::size(ints); ++i) EXPECT_EQ(PlayerPrefs::GetInt("int" + std::to_string(i), 99), ints[i]);
    // The bits are compared because -0.0f == 0.0f is true, and a lost sign would go unnoticed.
    for (std::size_t i = 0; i < std::size(floats); ++i)
        EXPECT_EQ(std::bit_cast<std::uint32_t>(PlayerPrefs::GetFloat("float" + std::to_string(i), 99.0f)),
                  std::bit_cast<std::uint32_t>(floats[i]))
            << floats[i];
    for (std::size_t i = 0; i < std::size(strings); ++i)
        EXPECT_EQ(PlayerPrefs::GetString("string" + std::to_string(i), "default"), strings[i]);
    EXPECT_EQ(PlayerPrefs::GetInt("键 with <odd> \"chars\""), 7);
}

TEST_F(PlayerPrefsTest, MissingKeysAndOtherTypesGiveTheDefault) {
    PlayerPrefs::SetInt("count", 5);
    PlayerPrefs::SetString("name", "小明");

    EXPECT_EQ(PlayerPrefs::GetInt("absent", 3), 3);
    // An int is not converted for a float read: "count" holds 5, yet the result is the default
    // 2.5, not 5.0.
    EXPECT_EQ(PlayerPrefs::GetFloat("count", 2.5f), 2.5f);
    EXPECT_EQ(PlayerPrefs::GetString("count", "none"), "none");
    EXPECT_EQ(PlayerPrefs::GetInt("name", -1), -1);
    EXPECT_TRUE(PlayerPrefs::HasKey("count"));
    EXPECT_FALSE(PlayerPrefs::HasKey("absent"));

    // A key takes the type of its latest value.
    PlayerPrefs::SetFloat("count", 1.5f);
    // The float replaced the int under the same key, so an int read now finds nothing of its type.
    EXPECT_EQ(PlayerPrefs::GetInt("count", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetFloat("count"), 1.5f);
}

TEST_F(PlayerPrefsTest, DeletionsAreWrittenToo) {
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::SetInt("b", 2);
    PlayerPrefs::DeleteKey("a");
    PlayerPrefs::Reload();
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_EQ(PlayerPrefs::GetInt("b"), 2);

    // Removes the last remaining key, so the file must also be written when nothing is left to
    // store.
    PlayerPrefs::DeleteAll();
    PlayerPrefs::Reload();
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
}

TEST_F(PlayerPrefsTest, TheFileHoldsOneTypedElementPerKeyAndNoLeftovers) {
    PlayerPrefs::SetInt("level", 3);
    PlayerPrefs::SetString("name", "Ann");

    pugi::xml_document doc;
    // The file is opened straight after the setters, with no save call between, so a change must
    // be on disk when the setter returns.
    ASSERT_TRUE(doc.load_file(File().c_str()));
    const pugi::xml_node root = doc.document_element();
    EXPECT_STREQ(root.name(), "PlayerPrefs");
    const pugi::xml_node level = root.find_child_by_attribute("key", "level");
    EXPECT_STREQ(level.attribute("type").value(), "int");
    EXPECT_STREQ(level.attribute("value").value(), "3");
    EXPECT_STREQ(root.find_child_by_attribute("key", "name").attribute("type").value(), "string");
    EXPECT_EQ(std::distance(root.children().begin(), root.children().end()), 2);
    EXPECT_EQ(Leftovers(), std::vector<std::string>{}) << "a temporary file was left";
}

TEST_F(PlayerPrefsTest, TheFileIsReadFromTheDataPathInUseAtTheReload) {
    PlayerPrefs::SetInt("where", 1);
    const fs::path other = m_temp.path() / "other";
    Platform::SetPersistentDataPath(other.string());
    // Changing the path alone does not move the preferences; Reload makes the next access read
    // from the new folder.
    PlayerPrefs::Reload();
    EXPECT_FALSE(PlayerPrefs::HasKey("where"));
    PlayerPrefs::SetInt("where", 2);

    Platform::SetPersistentDataPath(m_data.string());
    PlayerPrefs::Reload();
    // The 2 went to the other folder's file, so the first file must still give 1.
    EXPECT_EQ(PlayerPrefs::GetInt("where"), 1);
}

TEST_F(PlayerPrefsTest, ANulByteIsRefusedAndNothingIsStored) {
    // The length is passed because building the string from the literal alone would stop at the
    // NUL and give just "a".
    const std::string withNul("a\0b", 3);
    EXPECT_THROW(PlayerPrefs::SetInt(withNul, 1), std::invalid_argument);
    EXPECT_THROW(PlayerPrefs::SetString("key", withNul), std::invalid_argument);
    EXPECT_FALSE(PlayerPrefs::HasKey("key"));
    // A key cut off at the NUL would have been stored as "a", so that name is checked too.
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
}

// Every kind of change.
const std::pair<const char*, std::function<void()>> kChanges[] = {
    {"SetInt", [] { PlayerPrefs::SetInt("kept", 2); }},
    {"SetFloat on a new key", [] { PlayerPrefs::SetFloat("new", 1.0f); }},
    {"SetString over an int", [] { PlayerPrefs::SetString("kept", "text"); }},
    {"DeleteKey", [] { PlayerPrefs::DeleteKey("kept"); }},
    {"DeleteAll", [] { PlayerPrefs::DeleteAll(); }},
};

// Files may grow to `bytes` while it lives: every longer write fails as on a full disk, even
// for root.
class FileSizeLimit {
public:
    // The limit covers the whole process, so a guard should live no longer than the writes it is
    // meant to fail.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_before);
        // By default SIGXFSZ ends the process. Ignoring it before the limit is set makes a write
        // that is too long return an error instead.
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_before;
        // Only the soft limit is lowered. The hard limit stays, so the destructor can raise the
        // soft one again without special rights.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit goes back before the signal handler, so the default action is not in force while
    // the low limit still is.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_signal);
    }
    // A copy would restore the limit and the handler a second time, possibly while the other guard
    // is still meant to hold.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_before{};
    void (*m_signal)(int) = nullptr;
};

// A write that cannot be stored costs the disk the change, never the game: the old file stays
// whole, nothing of the new one is left, and the run goes on in memory after one error line.
TEST_F(PlayerPrefsTest, AWriteThatCannotBeStoredKeepsTheOldFileAndPlaysOnInMemory) {
    PlayerPrefs::SetInt("kept", 1);
    const std::string before = ReadFile(File());
    const std::size_t mark = CaughtErrors::Count();
    {
        // A file with one stored key is already longer than 16 bytes, so the first change fails
        // and the ones after it run in memory.
        const FileSizeLimit full(16);
        for (const auto& [name, change] : kChanges) {
            SCOPED_TRACE(name);
            EXPECT_NO_THROW(change());
            // This value has to be checked inside the loop, because DeleteAll removes it before
            // the loop ends.
            if (std::string_view(name) == "SetFloat on a new key") {
                EXPECT_EQ(PlayerPrefs::GetFloat("new"), 1.0f);
            }
        }
    }
    EXPECT_FALSE(PlayerPrefs::HasKey("kept")) << "DeleteAll came last and holds in memory";
    // The limit is gone by now, but the run stays in memory: this change must not reach the file
    // either.
    PlayerPrefs::SetInt("later", 1);
    const auto errors = CaughtErrors::Since(mark);
    // Six changes were made, five under the limit and one after it, and together they give a
    // single error.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].message.find("kept in memory for this run"), std::string::npos) << errors[0].message;
    EXPECT_NE(errors[0].message.find(File().string()), std::string::npos) << errors[0].message;
    EXPECT_EQ(ReadFile(File()), before);
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});

    // Reload ends the memory-only run and goes back to the file, so the changes held in memory are
    // gone.
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("kept"), 1);
    EXPECT_FALSE(PlayerPrefs::HasKey("new"));
    EXPECT_FALSE(PlayerPrefs::HasKey("later"));
}

// What cannot hold the preferences at all (a data folder that cannot be made or written,
// something other than a file at the file's or the lock's place) is found without waiting on
// it, reported once, and the preferences work in memory for the run, starting from what the
// file holds wherever it can be read.
TEST_F(PlayerPrefsTest, WhatCannotHoldThePreferencesLeavesThemInMemoryForTheRun) {
    const std::string stored =
        "<PlayerPrefs>\n  <pref key=\"HasBeenShowChestPanel\" type=\"int\" value=\"7\"/>\n</PlayerPrefs>\n";
    // Used where the file itself is sound and something around it is not, so the first read should
    // still give 7.
    const auto withStoredFile = [&](const fs::path& data) {
        fs::create_directories(data);
        WriteFile(data / "PlayerPrefs.xml", stored);
    };
    const fs::path lockName = ".PlayerPrefs.xml.lock";
    struct Case {
        const char* name;
        std::function<void(const fs::path& data)> make;
        const char* fault;
        int read;  // what the first read of the stored key gives
        bool asPlayer = false;  // root may write anywhere, so the case means nothing for root
    };
    const Case cases[] = {
        {"a file where the data folder would be", [](const fs::path& data) { WriteFile(data, "x"); },
         "cannot make the persistent data folder", 0},
        {"a named pipe in place of the file",
         [](const fs::path& data) {
             fs::create_directories(data);
             // Opening a named pipe for reading blocks until a writer comes, so the file type has
             // to be found out without such an open. The assertion returns from this lambda only,
             // not from the test.
             ASSERT_EQ(::mkfifo((data / "PlayerPrefs.xml").c_str(), 0644), 0);
         },
         "is not a regular file", 0},
        {"a folder in place of the file",
         [](const fs::path& data) { fs::create_directories(data / "PlayerPrefs.xml"); }, "is not a regular file", 0},
        {"a folder in place of the lock",
         [&](const fs::path& data) {
             withStoredFile(data);
             fs::create_directories(data / lockName);
         },
         "lock\": Is a directory", 7},
        {"a named pipe in place of the lock",
         [&](const fs::path& data) {
             withStoredFile(data);
             ASSERT_EQ(::mkfifo((data / lockName).c_str(), 0644), 0);
         },
         "is not a regular file", 7},
        {"a symbolic link in place of the lock",
         [&](const fs::path& data) {
             withStoredFile(data);
             // The link's target does not exist. The expected text is that of ELOOP, which open
             // gives for a link it was told not to follow.
             fs::create_symlink(data / "elsewhere", data / lockName);
         },
         "lock\": Too many levels of symbolic links", 7},
        {"a data folder that cannot be written",
         [&](const fs::path& data) {
             withStoredFile(data);
             // Reading and searching stay allowed, so the stored file can be read, but nothing new
             // can be made beside it. The file must be planted first for the same reason.
             fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec);
         },
         "cannot be written: Permission denied", 7, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Permission bits do not hold root back, so the write would succeed and no error would be
        // reported.
        if (c.asPlayer && ::geteuid() == 0) continue;
        const fs::path data = m_temp.path() / ("case" + std::to_string(n++));
        c.make(data);
        Platform::SetPersistentDataPath(data.string());
        // Clears the memory-only state the previous case ended in; otherwise this folder would not
        // be tried and no new error would come.
        PlayerPrefs::Reload();
        // Taken before the first access, so the count covers a fault found while reading as well
        // as one found while writing.
        const std::size_t mark = CaughtErrors::Count();

        EXPECT_EQ(PlayerPrefs::GetInt("HasBeenShowChestPanel"), c.read);
        PlayerPrefs::SetInt("HasBeenShowChestPanel", 1);
        PlayerPrefs::SetInt("coins", 3);

        EXPECT_EQ(PlayerPrefs::GetInt("HasBeenShowChestPanel"), 1);
        EXPECT_EQ(PlayerPrefs::GetInt("coins"), 3);
        const auto errors = CaughtErrors::Since(mark);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].message.find(c.fault), std::string::npos) << errors[0].message;
        EXPECT_NE(errors[0].message.find("kept in memory for this run"), std::string::npos) << errors[0].message;
        // The cases that read 0 have no stored file to compare, and opening the named pipe here
        // would hang the test.
        if (c.read != 0) {
            EXPECT_EQ(ReadFile(data / "PlayerPrefs.xml"), stored);
        }
        // Gives the owner write access again, so that the contents of the read-only folder can be
        // deleted.
        fs::permissions(data, fs::perms::owner_all, fs::perm_options::add);
    }
}

// A process that takes the lock and keeps it (stopped, hung) holds the game up once, briefly:
// the stored values are read all the same, and the changes live in memory for the run with one
// error line naming the lock. The holder here keeps it 20 s; waiting it out would write the file.
TEST_F(PlayerPrefsTest, ALockHeldByAnotherProcessIsWaitedForBrieflyThenTheRunGoesOnInMemory) {
    // This write also creates the lock file, which the child below opens without O_CREAT and so
    // must find in place.
    PlayerPrefs::SetInt("coins", 7);
    const std::string before = ReadFile(File());
    // Drops the values from memory, so the read below has to go to the file while the lock is
    // held.
    PlayerPrefs::Reload();
    const fs::path lock = m_data / ".PlayerPrefs.xml.lock";

    // The pipe tells the parent when the lock is held; going on earlier could let it use the file
    // before the child has locked it.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    // The child uses plain system calls and leaves through _exit, so it runs none of the test's
    // destructors or teardown on folders the parent still needs.
    if (holder == 0) {
        const int fd = ::open(lock.c_str(), O_RDWR);
        const char ok = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
        if (::write(ready[1], &ok, 1) != 1) ::_exit(1);
        ::sleep(20);
        ::_exit(0);
    }
    char ok = 0;
    // Blocks until the child has tried for the lock; 'y' means it holds it.
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_EQ(ok, 'y');

    const std::size_t mark = CaughtErrors::Count();
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 7);
    PlayerPrefs::SetInt("coins", 8);
    PlayerPrefs::SetInt("stars", 1);
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 8);
    EXPECT_EQ(PlayerPrefs::GetInt("stars"), 1);
    // The errors are collected while the lock is still held; killing the child then frees it, and
    // waitpid reaps the process.
    const auto errors = CaughtErrors::Since(mark);
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);

    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].message.find(lock.string() + "\" stayed locked by another process"), std::string::npos)
        << errors[0].message;
    EXPECT_NE(errors[0].message.find("kept in memory for this run"), std::string::npos) << errors[0].message;
    EXPECT_EQ(ReadFile(File()), before);
}

TEST_F(PlayerPrefsTest, ACorruptFileIsReportedOnceKeptAsideAndThenReplaced) {
    // The XML breaks off inside the element, so the value 12 can be seen in the text but must not
    // be used.
    const std::string corrupt = "<PlayerPrefs><pref key=\"coins\" type=\"int\" value=\"12\"";
    fs::create_directories(m_data);
    WriteFile(File(), corrupt);

    LogCapture log;
    // The Reload in SetUp read nothing yet, so this first access is what finds the corrupt file
    // and logs it. The HasKey after it must not log again.
    EXPECT_EQ(PlayerPrefs::GetInt("coins", -1), -1);
    EXPECT_FALSE(PlayerPrefs::HasKey("coins"));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, Log::Level::Error);
    EXPECT_NE(log.Lines()[0].text.find(File().string()), std::string::npos) << log.Lines()[0].text;
    EXPECT_EQ(ReadFile(File()), corrupt) << "reading must not touch the file";
    // Reading makes no copy; the copy appears with the first write, just before the old content
    // would be lost.
    EXPECT_FALSE(fs::exists(m_data / "PlayerPrefs.xml.corrupt"));

    PlayerPrefs::SetInt("coins", 3);
    EXPECT_EQ(ReadFile(m_data / "PlayerPrefs.xml.corrupt"), corrupt);
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 3);
    EXPECT_EQ(log.Lines().size(), 1u) << "the replaced file read cleanly";
}

TEST_F(PlayerPrefsTest, AFileThatIsNoPreferencesFileGivesNone) {
    // The last entry is well-formed and holds a proper pref for "a", but below the wrong root
    // element, so its value must not be taken.
    const char* const broken[] = {
        "not xml at all",
        "",
        "<Settings><pref key=\"a\" type=\"int\" value=\"1\"/></Settings>",
    };
    fs::create_directories(m_data);
    for (const char* content : broken) {
        SCOPED_TRACE(content);
        WriteFile(File(), content);
        // Forgets the previous content; the file is then read at the GetInt below, when the
        // capture is already in place.
        PlayerPrefs::Reload();
        LogCapture log;
        EXPECT_EQ(PlayerPrefs::GetInt("a", -7), -7);
        EXPECT_EQ(log.Lines().size(), 1u);
    }
}

// One bad entry is dropped and reported by itself; the good ones before and after it stay, and
// the first write keeps the file as it was beside the new one.
TEST_F(PlayerPrefsTest, ABadEntryIsDroppedAndReportedAndTheOthersAreKept) {
    struct Case {
        std::string entry;
        const char* fault;
    };
    // The entry under test stands second in the file, hence "entry 2". 99999999999 is above the
    // int limit of 2147483647, and 1.5 is not cut to 1. For the repeated "good" key the first
    // value, 5, wins over 6. A value of 300 digits is quoted in the message by its start alone.
    const Case cases[] = {
        {R"(<pref key="bad" type="int" value="1.5"/>)", R"(entry 2: key "bad" has a bad "int" value "1.5")"},
        {R"(<pref key="bad" type="int" value="99999999999"/>)", R"(value "99999999999"; dropped)"},
        {R"(<pref key="bad" type="float" value=""/>)", R"(has a bad "float" value "")"},
        {R"(<pref key="bad" type="bool" value="true"/>)", R"(has a bad "bool" value)"},
        {R"(<pref key="bad" value="1"/>)", "entry 2 is not <pref"},
        {R"(<item key="bad" type="int" value="1"/>)", "entry 2 is not <pref"},
        {"stray text", "entry 2 is not <pref"},
        {R"(<pref key="good" type="int" value="6"/>)", R"(entry 2: key "good" appears again; the first is kept)"},
        {R"(<pref key="bad" type="int" value=")" + std::string(300, '7') + R"("/>)",
         R"(value "7777777777777777777777777777777777777777"...; dropped)"},
    };
    fs::create_directories(m_data);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        const std::string content = std::string("<PlayerPrefs>\n  <pref key=\"good\" type=\"int\" value=\"5\"/>\n  ") +
                                    c.entry + "\n  <pref key=\"after\" type=\"string\" value=\"ok\"/>\n</PlayerPrefs>\n";
        WriteFile(File(), content);
        // Removes the copy kept by the previous case, so the one checked below must come from this
        // round.
        fs::remove(m_data / "PlayerPrefs.xml.corrupt");
        PlayerPrefs::Reload();
        const std::size_t mark = CaughtErrors::Count();

        EXPECT_EQ(PlayerPrefs::GetInt("good"), 5);
        EXPECT_EQ(PlayerPrefs::GetString("after"), "ok");
        EXPECT_FALSE(PlayerPrefs::HasKey("bad"));
        const auto errors = CaughtErrors::Since(mark);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].message.find(c.fault), std::string::npos) << errors[0].message;
        EXPECT_NE(errors[0].message.find(File().string()), std::string::npos) << errors[0].message;

        PlayerPrefs::SetInt("new", 1);
        // The copy holds the whole original, with the dropped entry, so nothing is lost when the
        // new file leaves it out.
        EXPECT_EQ(ReadFile(m_data / "PlayerPrefs.xml.corrupt"), content);
        PlayerPrefs::Reload();
        EXPECT_EQ(PlayerPrefs::GetInt("good"), 5);
        EXPECT_EQ(PlayerPrefs::GetInt("new"), 1);
        // Still the one error from the first read: the bad entry was not written to the new file.
        EXPECT_EQ(CaughtErrors::Since(mark).size(), 1u) << "the new file read cleanly";
    }
}

// A write cut short by a kill leaves its temporary behind; the next start sweeps ours away.
TEST_F(PlayerPrefsTest, StaleTemporariesOfOursAreSweptAtTheStart) {
    fs::create_directories(m_data);
    // The first three names belong to PlayerPrefs and must go. The last two, a user's own file and
    // a similar temporary of another file, must stay.
    for (const char* name : {".PlayerPrefs.xml.new-4242-0", ".PlayerPrefs.xml.new-77-3", "PlayerPrefs.xml.tmp",
                             "notes.txt", ".UserData.xml.new-4242-0"})
        WriteFile(m_data / name, "");
    // Any first access does the sweep, even reading a key that does not exist.
    PlayerPrefs::GetInt("any");
    EXPECT_EQ(Leftovers(), (std::vector<std::string>{".UserData.xml.new-4242-0", "notes.txt"}));
}

// Two processes on one data folder take turns: each change is made to what the file holds at
// that moment, so neither writes over the other's keys, and no read finds a torn file.
TEST_F(PlayerPrefsTest, TwoProcessesWritingOneFolderLoseNothing) {
    constexpr int kEach = 40;
    PlayerPrefs::SetInt("start", 1);
    // With nothing loaded before the fork, both processes have to read the file for themselves.
    PlayerPrefs::Reload();
    const std::size_t mark = CaughtErrors::Count();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    const std::string who = child == 0 ? "child" : "parent";
    // Both processes run this loop at the same time with keys of their own, child0 to child39 and
    // parent0 to parent39, which makes 81 keys with "start".
    for (int i = 0; i < kEach; ++i) PlayerPrefs::SetInt(who + std::to_string(i), i);
    // The parent cannot see errors caught in the child, so they are passed on through the exit
    // status. Using _exit also skips the fixture's teardown in the child.
    if (child == 0) ::_exit(CaughtErrors::Count() == mark ? 0 : 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // The parent's memory may lack keys the child wrote last, so the check goes by the file.
    PlayerPrefs::Reload();
    for (int i = 0; i < kEach; ++i) {
        // The stored values run from 0 to 39, so -1 can only mean a lost key.
        EXPECT_EQ(PlayerPrefs::GetInt("child" + std::to_string(i), -1), i);
        EXPECT_EQ(PlayerPrefs::GetInt("parent" + std::to_string(i), -1), i);
    }
    EXPECT_EQ(PlayerPrefs::GetInt("start"), 1);
    for (const auto& e : CaughtErrors::Since(mark)) ADD_FAILURE() << e.message;
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

// The web copies the data folder to the browser's storage after each write that reached the
// file: the hook runs once per stored change and never for one that only memory holds.
TEST_F(PlayerPrefsTest, TheWrittenHookRunsOncePerStoredChange) {
    int written = 0;
    // The hook refers to a local variable and is kept in static state, so it has to be cleared
    // before the test returns.
    PlayerPrefs::SetWrittenHook([&written] { ++written; });
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::SetString("b", "x");
    PlayerPrefs::DeleteKey("a");
    // One call for each of the two setters and one for the deletion.
    EXPECT_EQ(written, 3);
    EXPECT_EQ(PlayerPrefs::GetInt("a", 5), 5);
    {
        const FileSizeLimit full(16);
        // The 64 characters alone exceed the 16-byte limit, so this write fails and the hook must
        // not run.
        PlayerPrefs::SetString("big", std::string(64, 'x'));
    }
    EXPECT_EQ(written, 3) << "a write that failed stored nothing to copy";
    PlayerPrefs::SetWrittenHook({});
}

// Storage the platform finds unusable later on (a browser's storage full) turns the run to
// memory: one error line, the values read so far kept, and the file left as it was.
TEST_F(PlayerPrefsTest, KeepInMemoryHoldsLaterChangesInMemoryOnly) {
    PlayerPrefs::SetInt("kept", 1);
    const std::string before = ReadFile(File());
    int written = 0;
    PlayerPrefs::SetWrittenHook([&written] { ++written; });
    const std::size_t mark = CaughtErrors::Count();
    PlayerPrefs::KeepInMemory("the browser's storage is full");
    // The run is in memory already, so the second call reports nothing, and the message checked
    // below carries the first reason.
    PlayerPrefs::KeepInMemory("again");
    PlayerPrefs::SetInt("later", 2);
    EXPECT_EQ(PlayerPrefs::GetInt("kept"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("later"), 2);
    // The hook was set after "kept" was stored, and "later" stays in memory, so it has had nothing
    // to report.
    EXPECT_EQ(written, 0);
    EXPECT_EQ(ReadFile(File()), before);
    const auto errors = CaughtErrors::Since(mark);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].message.find("the browser's storage is full"), std::string::npos) << errors[0].message;
    // Clears the hook while the counter it refers to still exists.
    PlayerPrefs::SetWrittenHook({});
}

}  // namespace
}  // namespace engine
