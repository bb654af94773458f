#pragma once
#include <memory>
#include <string>

#include "framework/assets/UserData.h"

namespace Vesk::Basic {

namespace detail {
// Forgets the record and the set-up, so the next use sets up again.
void ResetUserSystem();
}  // namespace detail

// Keeps one UserData record for the whole run, in the file "UserData.xml" of the
// persistent-data folder. On first use the record is loaded when that file exists and starts
// empty when it does not; if loading it fails then (a faulty file), the error passes on and
// every later use raises it again, so a faulty file is never overwritten by an empty record.
// Something other than a regular file at that path (a folder) fails each use that finds it
// there, naming it, and no use after it is gone.
// Changes reach the file only through Save.
class UserSystem {
public:
    // None only after SetUserData(nullptr).
    static Vesk::Basic::UserData* UserData();
    static void SetUserData(std::unique_ptr<Vesk::Basic::UserData> record);

    // Replaces the record with the one in the file; a missing or faulty file raises its error
    // and keeps the record as it was.
    static void Load();
    // Writes the record to the file, replacing it; without a record it writes nothing. A failed
    // write raises its error.
    static void Save();

private:
    friend void detail::ResetUserSystem();

    static void SetUp();
    static void LoadFrom(const std::string& path);
    static const std::string& SavePath();
    static void SetSavePath(std::string path);

    static std::unique_ptr<Vesk::Basic::UserData> m_userData;
    static std::string m_savePath;
};

}  // namespace Vesk::Basic
