#include "engine/platform/PlayerPrefs.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/core/ErrorBoundary.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/Platform.h"
#include "engine/platform/PrefsFile.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using Value = PrefsFile::Value;
using Values = PrefsFile::Values;

constexpr const char* kFileName = "PlayerPrefs.xml";
constexpr const char* kWhere = "player preferences";

struct PrefsState {
    bool loaded = false;
    fs::path file;
    Values values;
    // Set when the file on disk held something unreadable: it is copied aside before the next write.
    bool keepCorruptCopy = false;
    // Set once the preferences cannot be stored: they live in memory for the rest of the run.
    bool inMemory = false;
};

PrefsState& State() {
    static PrefsState state;
    return state;
}

// Outside PrefsState: it stays set across Reload, which only forgets the values.
std::function<void()>& WrittenHook() {
    static std::function<void()> hook;
    return hook;
}

std::string OsError(int err) { return std::generic_category().message(err); }

// Built by appending: GCC 12 warns wrongly (-Wrestrict) of "\"" + text + "\"" here.
std::string Quoted(const fs::path& path) {
    std::string out = "\"";
    out += path.string();
    out += '"';
    return out;
}

// Problems go where the player shows caught errors, which the game's own log switch cannot hide.
void Report(const std::string& message) { CaughtErrors::Record(kWhere, message); }

void FallBackToMemory(PrefsState& s, const std::string& why) {
    if (s.inMemory) return;
    s.inMemory = true;
    Report("player preferences cannot be stored (" + why + "); they are kept in memory for this run");
}

// Files of ours beside the preferences file: the lock, and the temporaries of a write.
fs::path Beside(const fs::path& file, const std::string& suffix) {
    return file.parent_path() / ("." + file.filename().string() + suffix);
}

// Every read-modify-write of the file holds this lock, so two processes on one data folder take
// turns instead of writing over each other's changes. It is an advisory lock on a file of its
// own (the preferences file itself is replaced on every write); the system lets it go when the
// holder dies, however it dies. A holder that lives on without letting go (stopped, hung) is
// waited for a bounded time only, polling, so it can cost the game one short pause and never
// freeze it.
class FileLock {
public:
    static constexpr std::chrono::milliseconds kPatience{1500};

    explicit FileLock(const fs::path& prefsFile) {
        const fs::path lock = Beside(prefsFile, ".lock");
        m_fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (m_fd < 0) {
            const int err = errno;
            if ((err == EACCES || err == EROFS || err == EPERM) &&
                ::access(prefsFile.parent_path().c_str(), W_OK) != 0)
                throw std::runtime_error("the folder " + Quoted(prefsFile.parent_path()) +
                                         " cannot be written: " + OsError(err));
            throw std::runtime_error("cannot open " + Quoted(lock) + ": " + OsError(err));
        }
        struct stat st {};
        if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(m_fd);
            throw std::runtime_error(Quoted(lock) + " is not a regular file");
        }
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        std::chrono::milliseconds pause{2};
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            if (err == EINTR) continue;
            if (err != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
                ::close(m_fd);
                if (err == EWOULDBLOCK)
                    throw std::runtime_error(Quoted(lock) + " stayed locked by another process for " +
                                             std::to_string(kPatience.count()) + " ms");
                throw std::runtime_error("cannot lock " + Quoted(lock) + ": " + OsError(err));
            }
            std::this_thread::sleep_for(pause);
            pause = std::min(pause * 2, std::chrono::milliseconds(50));
        }
    }
    ~FileLock() { ::close(m_fd); }  // closing lets the lock go
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int m_fd = -1;
};

// A write cut short by a crash or a kill leaves its temporary behind; with the lock held no
// write is under way, so every temporary of ours is stale. The name the writer used before
// temporaries were unique goes too.
void SweepStaleTemporaries(const fs::path& file) {
    const std::string ours = "." + file.filename().string() + ".new-";
    std::error_code ec;
    for (fs::directory_iterator it(file.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(ours, 0) == 0 && it->is_regular_file(ec)) fs::remove(it->path(), ec);
    }
    fs::path legacy = file;
    legacy += ".tmp";
    if (fs::is_regular_file(fs::symlink_status(legacy, ec))) fs::remove(legacy, ec);
}

// The file's content; none when there is no file yet. Opened without blocking and refused
// unless it is a regular file: a FIFO in its place would otherwise stop the game at its read.
std::optional<std::string> ReadContent(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) return std::nullopt;
    if (fd < 0) throw std::runtime_error("cannot read " + Quoted(file) + ": " + OsError(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw std::runtime_error(Quoted(file) + " is not a regular file");
    }
    std::string content;
    char buffer[8192];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            throw std::runtime_error("cannot read " + Quoted(file) + ": " + OsError(err));
        }
        if (n == 0) break;
        content.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return content;
}

// What the file holds now, its problems reported; the lock is held.
Values ReadValues(PrefsState& s) {
    const std::optional<std::string> content = ReadContent(s.file);
    if (!content) return {};
    PrefsFile::Contents read = PrefsFile::Read(*content);
    if (read.problems.empty()) return std::move(read.values);
    // Reported when first found; the file stays as it is until a write replaces it.
    if (!s.keepCorruptCopy)
        for (const std::string& problem : read.problems)
            Report("player preferences file " + Quoted(s.file) + ": " + problem);
    s.keepCorruptCopy = true;
    return std::move(read.values);
}

void Load(PrefsState& s) {
    s = PrefsState{};
    s.loaded = true;
    try {
        s.file = fs::path(Platform::persistentDataPath()) / kFileName;
    } catch (const std::exception& e) {
        FallBackToMemory(s, e.what());
        return;
    }
    try {
        const FileLock lock(s.file);
        SweepStaleTemporaries(s.file);
        s.values = ReadValues(s);
        return;
    } catch (const std::exception& e) {
        FallBackToMemory(s, e.what());
    }
    // Without the lock the stored values can still be read: every write renames a complete file
    // into place, so a read finds the old file or the new one, never half of either.
    try {
        s.values = ReadValues(s);
    } catch (const std::exception&) {
        // What stands at the file's place cannot be read either; the run starts with none.
    }
}

PrefsState& Loaded() {
    PrefsState& s = State();
    if (!s.loaded) Load(s);
    return s;
}

void KeepCorruptCopy(const fs::path& file) {
    fs::path copy = file;
    copy += ".corrupt";
    std::error_code ec;
    fs::copy_file(file, copy, fs::copy_options::overwrite_existing, ec);
    if (ec) throw std::runtime_error("cannot keep the unreadable file as " + Quoted(copy) + ": " + ec.message());
}

// Applies a change to what the file holds now (another process may have written since it was
// read) and writes the result. When it cannot be stored, the change is kept in memory.
template <class F>
void Change(const F& change) {
    PrefsState& s = Loaded();
    if (s.inMemory) {
        change(s.values);
        return;
    }
    try {
        const FileLock lock(s.file);
        Values values = ReadValues(s);
        change(values);
        if (s.keepCorruptCopy) KeepCorruptCopy(s.file);
        AtomicFile::Replace(s.file.string(), PrefsFile::Write(values));
        s.keepCorruptCopy = false;
        s.values = std::move(values);
    } catch (const std::exception& e) {
        change(s.values);
        FallBackToMemory(s, e.what());
        return;
    }
    if (WrittenHook()) WrittenHook()();
}

void CheckText(const std::string& text, const char* what, const std::string& key) {
    if (text.find('\0') == std::string::npos) return;
    throw std::invalid_argument(std::string("player preference ") + what + " for key \"" + key.c_str() +
                                "\" contains a NUL byte, which cannot be saved");
}

template <class T>
T Read(const std::string& key, T defaultValue) {
    const Values& values = Loaded().values;
    const auto it = values.find(key);
    if (it == values.end()) return defaultValue;
    if (const T* v = std::get_if<T>(&it->second)) return *v;
    return defaultValue;
}

void Store(const std::string& key, Value value) {
    CheckText(key, "key", key);
    Change([&](Values& values) { values.insert_or_assign(key, value); });
}

}  // namespace

int PlayerPrefs::GetInt(const std::string& key, int defaultValue) { return Read<int>(key, defaultValue); }
void PlayerPrefs::SetInt(const std::string& key, int value) { Store(key, Value(value)); }

float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) { return Read<float>(key, defaultValue); }
void PlayerPrefs::SetFloat(const std::string& key, float value) { Store(key, Value(value)); }

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    return Read<std::string>(key, defaultValue);
}

void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
    CheckText(value, "value", key);
    Store(key, Value(value));
}

bool PlayerPrefs::HasKey(const std::string& key) { return Loaded().values.count(key) > 0; }

void PlayerPrefs::DeleteKey(const std::string& key) {
    Change([&](Values& values) { values.erase(key); });
}

void PlayerPrefs::DeleteAll() {
    Change([](Values& values) { values.clear(); });
}

void PlayerPrefs::Save() {
    Change([](Values&) {});
}

void PlayerPrefs::Open() { Loaded(); }

void PlayerPrefs::Reload() { State() = PrefsState{}; }

void PlayerPrefs::KeepInMemory(const std::string& why) { FallBackToMemory(Loaded(), why); }

void PlayerPrefs::SetWrittenHook(std::function<void()> hook) { WrittenHook() = std::move(hook); }

}  // namespace engine
