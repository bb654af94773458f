/*
 * Keeps the last signature seen of each file and reports the files whose fresh signature differs.
 * Notifications only decide whether comparing is worthwhile; the signatures decide what changed.
 */
#include "engine/platform/FileWatcher.h"

#include <sys/stat.h>

#include "engine/platform/FileNotify.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

}  // namespace

FileWatcher::FileWatcher() : FileWatcher(Mode::Notify) {}

FileWatcher::FileWatcher(Mode mode) {
    if (mode == Mode::Notify) m_notify = file_notify::Open();
}

FileWatcher::~FileWatcher() {
    if (m_notify >= 0) file_notify::Close(m_notify);
}

FileWatcher::Signature FileWatcher::SignatureOf(const fs::path& file) {
    struct stat st{};
    // A file that cannot be read by stat gets the default signature, so a missing file counts as
    // changed once when it appears and once when it goes.
    if (::stat(file.c_str(), &st) != 0) return {};
    return {true, static_cast<std::uintmax_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
            static_cast<std::uint64_t>(st.st_ino)};
}

void FileWatcher::Add(const fs::path& file) {
    m_files.emplace(file, SignatureOf(file));
    if (m_notify < 0) return;
    const fs::path folder = file.parent_path();
    if (m_folders.count(folder) > 0) return;
    const int id = file_notify::Watch(m_notify, folder);
    if (id < 0) {
        m_unwatchedFolder = true;
        return;
    }
    m_folders.emplace(folder, id);
}

std::set<fs::path> FileWatcher::Changed() {
    std::set<fs::path> changed;
    // Drain stands before the m_unwatchedFolder test, so pending events are consumed even when an
    // unwatched folder forces the comparison anyway.
    if (m_notify >= 0 && !file_notify::Drain(m_notify) && !m_unwatchedFolder) return changed;
    for (auto& [file, signature] : m_files) {
        const Signature now = SignatureOf(file);
        if (now == signature) continue;
        signature = now;
        changed.insert(file);
    }
    return changed;
}

}  // namespace engine
