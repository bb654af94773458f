#include "engine/platform/PlayerPrefs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void WriteFile(const fs::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

class PlayerPrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::ResetToDefaults();
        Platform::SetPersistentDataPath(m_data.string());
        PlayerPrefs::Reload();
    }
    void TearDown() override {
        PlayerPrefs::Reload();
        Platform::ResetToDefaults();
    }

    fs::path File() const { return m_data / "PlayerPrefs.xml"; }

    test::TempFolder m_temp;
    fs::path m_data = m_temp.path() / "saved data";
};

TEST_F(PlayerPrefsTest, ValuesOfEveryTypeSurviveAReload) {
    const int ints[] = {0, -1, 42, INT_MIN, INT_MAX};
    const float floats[] = {0.1f,
                            -0.0f,
                            1.0f / 3.0f,
                            16777217.0f,
                            std::numeric_limits<float>::min(),
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::max(),
                            -std::numeric_limits<float>::infinity()};
    const std::string strings[] = {"", "  leading and trailing  ", "line one\nline two\r\n\tend",
                                   "<tag attr=\"x\"> & 'y'", "你好，世界", "\x01\x1f control"};
    for (std::size_t i = 0; i < std::size(ints); ++i) PlayerPrefs::SetInt("int" + std::to_string(i), ints[i]);
    for (std::size_t i = 0; i < std::size(floats); ++i) PlayerPrefs::SetFloat("float" + std::to_string(i), floats[i]);
    for (std::size_t i = 0; i < std::size(strings); ++i)
        PlayerPrefs::SetString("string" + std::to_string(i), strings[i]);
    PlayerPrefs::SetInt("键 with <odd> \"chars\"", 7);

    PlayerPrefs::Reload();

    for (std::size_t i = 0; i < std::size(ints); ++i) EXPECT_EQ(PlayerPrefs::GetInt("int" + std::to_string(i), 99), ints[i]);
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
    EXPECT_EQ(PlayerPrefs::GetFloat("count", 2.5f), 2.5f);
    EXPECT_EQ(PlayerPrefs::GetString("count", "none"), "none");
    EXPECT_EQ(PlayerPrefs::GetInt("name", -1), -1);
    EXPECT_TRUE(PlayerPrefs::HasKey("count"));
    EXPECT_FALSE(PlayerPrefs::HasKey("absent"));

    // A key takes the type of its latest value.
    PlayerPrefs::SetFloat("count", 1.5f);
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

    PlayerPrefs::DeleteAll();
    PlayerPrefs::Reload();
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
}

TEST_F(PlayerPrefsTest, TheFileHoldsOneTypedElementPerKeyAndNoLeftovers) {
    PlayerPrefs::SetInt("level", 3);
    PlayerPrefs::SetString("name", "Ann");

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(File().c_str()));
    const pugi::xml_node root = doc.document_element();
    EXPECT_STREQ(root.name(), "PlayerPrefs");
    const pugi::xml_node level = root.find_child_by_attribute("key", "level");
    EXPECT_STREQ(level.attribute("type").value(), "int");
    EXPECT_STREQ(level.attribute("value").value(), "3");
    EXPECT_STREQ(root.find_child_by_attribute("key", "name").attribute("type").value(), "string");
    EXPECT_EQ(std::distance(root.children().begin(), root.children().end()), 2);
    EXPECT_EQ(std::distance(fs::directory_iterator(m_data), fs::directory_iterator()), 1) << "a temporary file was left";
}

TEST_F(PlayerPrefsTest, TheFileIsReadFromTheDataPathInUseAtTheReload) {
    PlayerPrefs::SetInt("where", 1);
    const fs::path other = m_temp.path() / "other";
    Platform::SetPersistentDataPath(other.string());
    PlayerPrefs::Reload();
    EXPECT_FALSE(PlayerPrefs::HasKey("where"));
    PlayerPrefs::SetInt("where", 2);

    Platform::SetPersistentDataPath(m_data.string());
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("where"), 1);
}

TEST_F(PlayerPrefsTest, ANulByteIsRefusedAndNothingIsStored) {
    const std::string withNul("a\0b", 3);
    EXPECT_THROW(PlayerPrefs::SetInt(withNul, 1), std::invalid_argument);
    EXPECT_THROW(PlayerPrefs::SetString("key", withNul), std::invalid_argument);
    EXPECT_FALSE(PlayerPrefs::HasKey("key"));
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
}

// Every kind of change, each of which must leave memory and disk as they were when its
// write fails.
const std::pair<const char*, std::function<void()>> kChanges[] = {
    {"SetInt", [] { PlayerPrefs::SetInt("kept", 2); }},
    {"SetFloat on a new key", [] { PlayerPrefs::SetFloat("new", 1.0f); }},
    {"SetString over an int", [] { PlayerPrefs::SetString("kept", "text"); }},
    {"DeleteKey", [] { PlayerPrefs::DeleteKey("kept"); }},
    {"DeleteAll", [] { PlayerPrefs::DeleteAll(); }},
};

void ExpectOnlyTheOldValue() {
    EXPECT_EQ(PlayerPrefs::GetInt("kept"), 1);
    EXPECT_FALSE(PlayerPrefs::HasKey("new"));
}

TEST_F(PlayerPrefsTest, AFailedWriteKeepsTheOldFileAndUndoesTheChange) {
    PlayerPrefs::SetInt("kept", 1);
    const std::string before = ReadFile(File());
    // A folder where the new file would be written makes every write fail, even for root.
    const fs::path temp = m_data / "PlayerPrefs.xml.tmp";
    fs::create_directory(temp);

    for (const auto& [name, change] : kChanges) {
        SCOPED_TRACE(name);
        try {
            change();
            ADD_FAILURE() << "the write did not fail";
        } catch (const std::runtime_error& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(File().string()), std::string::npos) << message;
            EXPECT_NE(message.find("Is a directory"), std::string::npos) << message;
        }
        ExpectOnlyTheOldValue();
        EXPECT_EQ(ReadFile(File()), before);
    }

    fs::remove(temp);
    PlayerPrefs::Reload();
    ExpectOnlyTheOldValue();
}

TEST_F(PlayerPrefsTest, AReadOnlyFolderFailsTheWriteAndKeepsTheOldFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    PlayerPrefs::SetInt("kept", 1);
    const std::string before = ReadFile(File());
    fs::permissions(m_data, fs::perms::owner_read | fs::perms::owner_exec);

    for (const auto& [name, change] : kChanges) {
        SCOPED_TRACE(name);
        try {
            change();
            ADD_FAILURE() << "the write did not fail";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("Permission denied"), std::string::npos) << e.what();
        }
        ExpectOnlyTheOldValue();
    }

    fs::permissions(m_data, fs::perms::owner_all);
    EXPECT_EQ(ReadFile(File()), before);
}

TEST_F(PlayerPrefsTest, ACorruptFileIsReportedOnceKeptAsideAndThenReplaced) {
    const std::string corrupt = "<PlayerPrefs><pref key=\"coins\" type=\"int\" value=\"12\"";
    fs::create_directories(m_data);
    WriteFile(File(), corrupt);

    LogCapture log;
    EXPECT_EQ(PlayerPrefs::GetInt("coins", -1), -1);
    EXPECT_FALSE(PlayerPrefs::HasKey("coins"));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, Log::Level::Error);
    EXPECT_NE(log.Lines()[0].text.find(File().string()), std::string::npos) << log.Lines()[0].text;
    EXPECT_EQ(ReadFile(File()), corrupt) << "reading must not touch the file";
    EXPECT_FALSE(fs::exists(m_data / "PlayerPrefs.xml.corrupt"));

    PlayerPrefs::SetInt("coins", 3);
    EXPECT_EQ(ReadFile(m_data / "PlayerPrefs.xml.corrupt"), corrupt);
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 3);
    EXPECT_EQ(log.Lines().size(), 1u) << "the replaced file read cleanly";
}

TEST_F(PlayerPrefsTest, EveryKindOfBrokenFileCountsAsCorrupt) {
    const char* const broken[] = {
        "not xml at all",
        "<Settings><pref key=\"a\" type=\"int\" value=\"1\"/></Settings>",
        "<PlayerPrefs><pref key=\"a\" type=\"int\" value=\"1.5\"/></PlayerPrefs>",
        "<PlayerPrefs><pref key=\"a\" type=\"int\" value=\"99999999999\"/></PlayerPrefs>",
        "<PlayerPrefs><pref key=\"a\" type=\"float\" value=\"\"/></PlayerPrefs>",
        "<PlayerPrefs><pref key=\"a\" type=\"bool\" value=\"true\"/></PlayerPrefs>",
        "<PlayerPrefs><pref key=\"a\" value=\"1\"/></PlayerPrefs>",
        "<PlayerPrefs><item key=\"a\" type=\"int\" value=\"1\"/></PlayerPrefs>",
        "<PlayerPrefs>stray text</PlayerPrefs>",
        "<PlayerPrefs><pref key=\"a\" type=\"int\" value=\"1\"/><pref key=\"a\" type=\"int\" value=\"2\"/></PlayerPrefs>",
    };
    fs::create_directories(m_data);
    for (const char* content : broken) {
        SCOPED_TRACE(content);
        WriteFile(File(), content);
        PlayerPrefs::Reload();
        LogCapture log;
        EXPECT_EQ(PlayerPrefs::GetInt("a", -7), -7);
        EXPECT_EQ(log.Lines().size(), 1u);
    }
}

}  // namespace
}  // namespace engine
