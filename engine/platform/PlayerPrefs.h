#pragma once
#include <functional>
#include <string>

namespace engine {

// Small typed values the player keeps between runs, by key. They live in one file,
// "PlayerPrefs.xml" in Platform::persistentDataPath() (its format: PrefsFile), read on first
// use. Every change is written at once and atomically (AtomicFile: a complete new file under a
// name of its own is renamed over the old one), so a crash leaves either the old or the new
// file, never a torn one. Each change is a read-modify-write under a lock on the folder's
// ".PlayerPrefs.xml.lock", made to what the file holds at that moment: two processes on one
// data folder take turns and keep each other's keys. The first use sweeps away the temporaries
// that writes cut short by a crash left behind.
//
// A read of a key that holds another type gives the default. Keys and string values may hold
// any bytes but NUL, which the file cannot carry (std::invalid_argument).
//
// Problems are recorded as caught errors (CaughtErrors), which the player always shows:
// - A file that holds bad entries keeps its good ones; each bad entry is reported and dropped.
//   A file that is no preferences file at all gives none, reported once. Either way the next
//   write keeps the old file as "PlayerPrefs.xml.corrupt" before it replaces it.
// - Preferences that cannot be stored (the data folder cannot be made or written, something
//   other than a file stands at the file's or the lock's place, a write fails, another process
//   keeps the lock longer than 1.5 s) are kept in memory for the rest of the run, with one error
//   line: the game plays on, and the file keeps what it had. What the file held is still read
//   when it can be, so the run starts from the stored values.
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

    // Reads the file now, unless it has been read already. A player calls it at the start when
    // it knows the data folder cannot be written, so the line saying so comes before the game.
    static void Open();

    // Forgets the values held in memory; the next use reads the file again, from the data path
    // current at that time. For tests, and after the data path changes.
    static void Reload();

    // From now on for this run the values live in memory only, with the one error line said
    // above: for a platform whose storage turns out to be unusable after the file was written
    // (the browser refuses its storage, or it is full).
    static void KeepInMemory(const std::string& why);
    // Runs after each write that reached the file: the web keeps the data folder in the
    // browser's storage and copies it there then. None by default; an empty one removes it.
    static void SetWrittenHook(std::function<void()> hook);
};

}  // namespace engine
