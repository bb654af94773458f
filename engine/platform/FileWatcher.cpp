/*
 * Stores a signature for each watched file and reports those whose present signature differs.
 * Inotify events only decide whether a look is worthwhile; they are drained unread. Without
 * inotify, or once a folder could not be watched, Changed compares all files on each call.
 */
#include "engine/platform/FileWatcher.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kFolderEvents =
    IN_CLOSE_WRITE | IN_MODIFY | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB;

}  // namespace

FileWatcher::FileWatcher() : FileWatcher(Mode::Notify) {}

FileWatcher::FileWatcher(Mode mode) {
    // If this fails, m_notify stays negative and the watcher polls.
    if (mode == Mode::Notify) m_notify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
}

FileWatcher::~FileWatcher() {
    if (m_notify >= 0) ::close(m_notify);
}

FileWatcher::Signature FileWatcher::SignatureOf(const fs::path& file) {
    struct stat st{};
    // A missing file gets the default signature, so both creation and removal show up as a
    // difference.
    if (::stat(file.c_str(), &st) != 0) return {};
    return {true, static_cast<std::uintmax_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
            static_cast<std::uint64_t>(st.st_ino)};
}

void FileWatcher::Add(const fs::path& file) {
    // Adding a file twice keeps the first signature, so a change not yet reported is not lost.
    m_files.emplace(file, SignatureOf(file));
    if (m_notify < 0) return;
    const fs::path folder = file.parent_path();
    if (m_folders.count(folder) > 0) return;
    const int id = ::inotify_add_watch(m_notify, folder.c_str(), kFolderEvents);
    if (id < 0) {
        m_unwatchedFolder = true;
        return;
    }
    m_folders.emplace(folder, id);
}

// Whether any event came; what they were about does not matter, the signatures tell.
bool FileWatcher::DrainEvents() {
    alignas(inotify_event) char buffer[4096];
    bool any = false;
    while (true) {
        const ssize_t n = ::read(m_notify, buffer, sizeof buffer);
        if (n <= 0) return any;
        any = true;
    }
}

std::set<fs::path> FileWatcher::Changed() {
    std::set<fs::path> changed;
    // Events are drained before the signatures are read, so a change during the comparison leaves
    // an event for the next call.
    if (m_notify >= 0 && !DrainEvents() && !m_unwatchedFolder) return changed;
    for (auto& [file, signature] : m_files) {
        const Signature now = SignatureOf(file);
        if (now == signature) continue;
        signature = now;
        changed.insert(file);
    }
    return changed;
}

}  // namespace engine
