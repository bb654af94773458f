// The user data record: its file in the persistent-data folder, loaded on first use when it is
// there, saved on request, and never lost to a faulty file.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "DocumentsFixture.h"
#include "framework/assets/UserSystem.h"
#include "framework/assets/XmlDocumentError.h"

using Vesk::Basic::UserData;
using Vesk::Basic::UserSystem;
using Vesk::Basic::XmlDocumentError;
using namespace documents_test;

namespace {

// The exact bytes of an empty record: the root alone, with a blank before "/>" and no line end
// after it.
constexpr const char* kSaved =
    "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n"
    "<UserData xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" />";

class UserSystemTest : public DocumentsTest {
protected:
    std::filesystem::path SaveFile() const { return Persistent() / "UserData.xml"; }
};

TEST_F(UserSystemTest, WithoutAFileTheRecordStartsEmptyAndNothingIsWritten) {
    ASSERT_NE(UserSystem::UserData(), nullptr);
    EXPECT_EQ(*UserSystem::UserData(), UserData{});
    EXPECT_FALSE(std::filesystem::exists(SaveFile()));
}

TEST_F(UserSystemTest, SaveWritesTheRecordToUserDataXmlAndLoadReadsItBack) {
    // Save is the first use here. No file exists, so it begins with an empty record and writes
    // that.
    UserSystem::Save();
    EXPECT_EQ(ReadFile(SaveFile()), kSaved);

    const UserData* before = UserSystem::UserData();
    UserSystem::Load();
    ASSERT_NE(UserSystem::UserData(), nullptr);
    // The old pointer is only compared and not followed, because Load has replaced the record it
    // pointed to.
    EXPECT_NE(UserSystem::UserData(), before);  // a new record, read from the file
    EXPECT_EQ(*UserSystem::UserData(), UserData{});
}

TEST_F(UserSystemTest, AnExistingFileIsLoadedOnFirstUse) {
    // Neither the attribute nor the element is part of the record. Reading passes over them, so
    // the save that follows writes the bare root without them.
    WriteFile(SaveFile(), "<UserData Stray=\"1\"><Old>kept out</Old></UserData>");
    ASSERT_NE(UserSystem::UserData(), nullptr);
    UserSystem::Save();
    EXPECT_EQ(ReadFile(SaveFile()), kSaved);
}

TEST_F(UserSystemTest, SavingWithoutARecordLeavesTheFileAsItWas) {
    WriteFile(SaveFile(), "<UserData><Old/></UserData>");
    // Setting null counts as a choice: the file is not loaded afterwards to fill the gap, and Save
    // has nothing to write.
    UserSystem::SetUserData(nullptr);
    UserSystem::Save();
    EXPECT_EQ(UserSystem::UserData(), nullptr);
    EXPECT_EQ(ReadFile(SaveFile()), "<UserData><Old/></UserData>");
}

TEST_F(UserSystemTest, AFaultyFileLaterKeepsTheRecordAsItWas) {
    // This first use finds no file and settles the record, so the faults below meet Load and not
    // the first loading.
    const UserData* record = UserSystem::UserData();
    WriteFile(SaveFile(), "<UserData>");
    EXPECT_THROW(UserSystem::Load(), XmlDocumentError);
    // The same address shows that Load swaps the record only after a complete read.
    EXPECT_EQ(UserSystem::UserData(), record);
    std::filesystem::remove(SaveFile());
    EXPECT_THROW(UserSystem::Load(), std::system_error);
    EXPECT_EQ(UserSystem::UserData(), record);
}

TEST_F(UserSystemTest, AFolderAtThePathIsAnErrorThatEndsOnceItIsGone) {
    std::filesystem::create_directories(SaveFile());
    const std::string message = "the user data file \"" + SaveFile().string() + "\" is a folder, not a regular file";
    // The second round shows that a failed first use is not taken as done; the path is looked at
    // again and fails alike.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            UserSystem::Save();
            ADD_FAILURE() << "no error";
        } catch (const std::system_error& e) {
            EXPECT_TRUE(std::string(e.what()).starts_with(message)) << e.what();
        }
    }
    EXPECT_TRUE(std::filesystem::is_directory(SaveFile()));
    std::filesystem::remove(SaveFile());
    // With the folder gone the same call begins an empty record and writes it.
    UserSystem::Save();
    EXPECT_EQ(ReadFile(SaveFile()), kSaved);
}

TEST_F(UserSystemTest, AFaultyFileAtFirstUseMakesEveryUseFailAndIsNeverOverwritten) {
    WriteFile(SaveFile(), "<UserData>");
    const std::string message =
        "XML document UserData (" + SaveFile().string() + "), line 1: not well-formed XML: the text ends inside element <UserData>";
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            UserSystem::Save();
            ADD_FAILURE() << "no error";
        } catch (const XmlDocumentError& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
    EXPECT_THROW(UserSystem::UserData(), XmlDocumentError);
    // Two saves were asked for, and the faulty text still stands for someone to repair.
    EXPECT_EQ(ReadFile(SaveFile()), "<UserData>");
}

}  // namespace
