#include "framework/assets/UserSystem.h"

#include <exception>
#include <filesystem>
#include <system_error>

#include "engine/assets/ResourcePath.h"
#include "engine/platform/Platform.h"
#include "engine/platform/AtomicFile.h"
#include "framework/assets/TextSystem.h"

namespace Vesk::Basic {

namespace {

enum class SetUpState { NotYet, Done, Failed };
SetUpState g_setUp = SetUpState::NotYet;
std::exception_ptr g_setUpError;

}  // namespace

std::unique_ptr<Vesk::Basic::UserData> UserSystem::m_userData;
std::string UserSystem::m_savePath;

namespace detail {
void ResetUserSystem() {
    UserSystem::m_userData.reset();
    UserSystem::m_savePath.clear();
    g_setUp = SetUpState::NotYet;
    g_setUpError = nullptr;
}
}  // namespace detail

void UserSystem::SetUp() {
    if (g_setUp == SetUpState::Done) return;
    if (g_setUp == SetUpState::Failed) std::rethrow_exception(g_setUpError);
    SetSavePath(engine::Platform::persistentDataPath() + "/UserData.xml");
    // Only a regular file is the record. Anything else there is an error of its own, which is
    // not remembered: once it is taken away, the next use sets up as usual.
    if (const auto kind = engine::AtomicFile::NotARegularFile(SavePath()))
        throw std::system_error(std::make_error_code(std::errc::invalid_argument),
                                "the user data file \"" + SavePath() + "\" is " + *kind + ", not a regular file");
    try {
        std::error_code ec;
        if (std::filesystem::exists(engine::ResourcePath::ToFileSystem(SavePath()), ec))
            LoadFrom(SavePath());
        else
            m_userData = std::make_unique<Vesk::Basic::UserData>();
    } catch (...) {
        g_setUp = SetUpState::Failed;
        g_setUpError = std::current_exception();
        throw;
    }
    g_setUp = SetUpState::Done;
}

Vesk::Basic::UserData* UserSystem::UserData() {
    SetUp();
    return m_userData.get();
}

void UserSystem::SetUserData(std::unique_ptr<Vesk::Basic::UserData> record) {
    SetUp();
    m_userData = std::move(record);
}

void UserSystem::Load() {
    SetUp();
    LoadFrom(SavePath());
}

void UserSystem::LoadFrom(const std::string& path) {
    // Read in full before the record is replaced, so a failure keeps the old one.
    std::unique_ptr<Vesk::Basic::UserData> record = TextSystem::ReadFromPersistentPath<Vesk::Basic::UserData>(path);
    m_userData = std::move(record);
}

void UserSystem::Save() {
    SetUp();
    if (!m_userData) return;
    TextSystem::WriteToPersistentPath(SavePath(), *m_userData);
}

const std::string& UserSystem::SavePath() { return m_savePath; }

void UserSystem::SetSavePath(std::string path) { m_savePath = std::move(path); }

}  // namespace Vesk::Basic
