#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <vector>

namespace engine {

// Tells which of some files changed on disk (written, replaced, created, removed) since it last
// looked. It listens to the platform's file-change notification (inotify on Linux) on the
// files' folders, so that a look with nothing new costs one read that finds nothing; where that
// is not to be had it compares every file's size, time and identity on each look instead.
// Either way a change is confirmed by those, so an editor's save by rename counts once.
class FileWatcher {
public:
    enum class Mode { Notify, Poll };

    // Notify where the platform offers it, else Poll.
    FileWatcher();
    explicit FileWatcher(Mode mode);
    ~FileWatcher();
    FileWatcher(const FileWatcher&) = delete;
    FileWatcher& operator=(const FileWatcher&) = delete;

    Mode mode() const { return m_notify >= 0 ? Mode::Notify : Mode::Poll; }

    // Starts watching; the file need not exist yet (nor its folder, which is then only polled).
    void Add(const std::filesystem::path& file);
    // The watched files that changed since the last call.
    std::set<std::filesystem::path> Changed();

private:
    struct Signature {
        bool exists = false;
        std::uintmax_t size = 0;
        std::int64_t modified = 0;
        std::uint64_t inode = 0;
        bool operator==(const Signature&) const = default;
    };
    static Signature SignatureOf(const std::filesystem::path& file);

    int m_notify = -1;
    std::map<std::filesystem::path, Signature> m_files;
    std::map<std::filesystem::path, int> m_folders;  // watched folder -> watch id
    bool m_unwatchedFolder = false;                  // some folder is missing: poll it all the same
};

}  // namespace engine
