/*
 * Writes a file's whole content by filling a new file in the same folder and renaming it over the
 * target. Replace first resolves a symbolic link, then refuses what is not a regular file, and
 * hands a file with several hard links to WriteInPlace. Both ways share WriteAll and an Attempt,
 * which owns the descriptor and the temporary name, so that an exception at a failed step closes
 * the one and unlinks the other.
 */
#include "engine/platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <system_error>

#include "engine/platform/Utf8Path.h"

namespace engine {

namespace {

namespace fs = std::filesystem;

// What a failed step raises once the half-made file is gone.
class Attempt {
public:
    Attempt(std::string path, fs::path temp) : m_path(std::move(path)), m_temp(std::move(temp)) {}
    // Runs on success too: m_fd is -1 once the caller has closed it, and m_done keeps the unlink
    // away from a finished file.
    ~Attempt() {
        if (m_fd >= 0) ::close(m_fd);
        if (!m_done) ::unlink(m_temp.c_str());
    }
    Attempt(const Attempt&) = delete;
    Attempt& operator=(const Attempt&) = delete;

    // Reads errno, so it must be called straight after the step that failed.
    [[noreturn]] void Fail(const char* step) const {
        throw std::system_error(errno, std::generic_category(), "cannot write the file \"" + m_path + "\" (" + step + ")");
    }

    const std::string m_path;
    const fs::path m_temp;
    int m_fd = -1;
    bool m_done = false;
};

// Renaming onto a link would replace the link itself, so the file it leads to becomes the target.
// If resolving fails, the path is used as given.
fs::path Target(const std::string& path) {
    fs::path target = Utf8ToPath(path);
    std::error_code ec;
    if (!fs::is_symlink(target, ec)) return target;
    const fs::path resolved = fs::weakly_canonical(target, ec);
    return ec ? target : resolved;
}

std::optional<std::string> Kind(const struct stat& st) {
    if (S_ISREG(st.st_mode)) return std::nullopt;
    if (S_ISDIR(st.st_mode)) return "a folder";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device";
    if (S_ISFIFO(st.st_mode)) return "a named pipe";
    if (S_ISSOCK(st.st_mode)) return "a socket";
    return "something other than a file";
}

// A write may take only part: of 10 bytes it may accept 4, and the loop goes on with the other 6.
void WriteAll(Attempt& attempt, std::string_view bytes) {
    const char* next = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(attempt.m_fd, next, left);
        if (written < 0 && errno == EINTR) continue;
        // A write of zero bytes sets no errno, so one is supplied for the message.
        if (written == 0) errno = EIO;
        if (written <= 0) attempt.Fail("writing");
        next += written;
        left -= static_cast<std::size_t>(written);
    }
}

// The other names of a hard-linked file see the new content only if the file itself changes.
void WriteInPlace(const std::string& path, const fs::path& target, std::string_view bytes) {
    Attempt attempt(path, fs::path());
    attempt.m_done = true;  // there is no new file to take away
    attempt.m_fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (attempt.m_fd < 0) attempt.Fail("opening it");
    WriteAll(attempt, bytes);
    // The file was opened without truncation: 40 bytes written over 100 leave the old last 60
    // until this cut.
    if (::ftruncate(attempt.m_fd, static_cast<off_t>(bytes.size())) != 0) attempt.Fail("cutting it to length");
    if (::fsync(attempt.m_fd) != 0) attempt.Fail("flushing");
    const int fd = attempt.m_fd;
    // Given up before close, so that a failing close is not followed by a second one in the
    // destructor.
    attempt.m_fd = -1;
    if (::close(fd) != 0) attempt.Fail("closing");
}

}  // namespace

std::optional<std::string> AtomicFile::NotARegularFile(const std::string& path) {
    struct stat st {};
    // Any failure of stat, not just a missing file, gives none.
    if (::stat(Utf8ToPath(path).c_str(), &st) != 0) return std::nullopt;
    return Kind(st);
}

void AtomicFile::Replace(const std::string& path, std::string_view bytes) {
    static std::atomic<unsigned> counter{0};
    const fs::path target = Target(path);
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists) {
        if (const auto kind = Kind(old))
            throw std::system_error(std::make_error_code(S_ISDIR(old.st_mode) ? std::errc::is_a_directory
                                                                               : std::errc::operation_not_supported),
                                    "cannot write the file \"" + path + "\" (it is " + *kind + ", not a regular file)");
        if (old.st_nlink > 1) return WriteInPlace(path, target, bytes);
    }
    // The new file shares the target's folder because rename cannot cross file systems. A bare
    // file name has no parent, hence ".".
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    // Hidden, and named by process and call, so neither a listing nor a second writer trips on it.
    const fs::path temp = folder / ("." + target.filename().string() + ".new-" + std::to_string(::getpid()) + "-" +
                                    std::to_string(counter++));

    Attempt attempt(path, temp);
    // O_EXCL makes the open fail if the name is already taken, rather than write into that file.
    attempt.m_fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (attempt.m_fd < 0) attempt.Fail("making a new file beside it");
    // The umask may have narrowed the mode given to open. The mask drops the file type bits:
    // 0100644 becomes 0644.
    if (exists) ::fchmod(attempt.m_fd, old.st_mode & 07777);

    WriteAll(attempt, bytes);
    // Flushed before the rename, or a crash could leave the target's name on incomplete content.
    if (::fsync(attempt.m_fd) != 0) attempt.Fail("flushing");
    const int fd = attempt.m_fd;
    attempt.m_fd = -1;
    if (::close(fd) != 0) attempt.Fail("closing");
    if (::rename(temp.c_str(), target.c_str()) != 0) attempt.Fail("putting it in place of the old one");
    attempt.m_done = true;

    // The rename is only lasting once the folder is flushed too; the content is complete already,
    // so a failure here loses nothing and is not reported.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

}  // namespace engine
