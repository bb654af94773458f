#pragma once
#include <string>

namespace engine {

// Small typed values the player keeps between runs, by key. They live in one file,
// "PlayerPrefs.xml" in Platform::persistentDataPath(), read on first use. Every change is
// written at once and atomically (a complete new file is renamed over the old one), so a
// crash leaves either the old or the new file, never a torn one.
//
// A read of a key that holds another type gives the default. A change that cannot be written
// raises std::runtime_error naming the file and the OS error, and is undone in memory, so
// memory never claims what the disk does not hold. Keys and string values may hold any
// bytes but NUL, which the file cannot carry (std::invalid_argument).
//
// A file that cannot be read or parsed is reported with one Log::Error line; the preferences
// then start empty, and the first write keeps the old file as "PlayerPrefs.xml.corrupt"
// before it replaces it, so nothing the player had is lost without a copy.
class PlayerPrefs {
public:
    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetInt(const std::string& key, int value);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static void SetFloat(const std::string& key, float value);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetString(const std::string& key, const std::string& value);

    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Writes the current values; changes are written as they happen, so this is only needed
    // to rewrite the file on purpose (for example to replace a corrupt one).
    static void Save();

    // Forgets the values held in memory; the next use reads the file again, from the data path
    // current at that time. For tests, and after the data path changes.
    static void Reload();
};

}  // namespace engine
