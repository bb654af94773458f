#include "framework/assets/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "engine/assets/ResourcePath.h"

namespace Vesk::Basic {

namespace {

namespace fs = std::filesystem;

// What a failed step raises once the half-made file is gone.
class Attempt {
public:
    Attempt(std::string path, fs::path temp) : m_path(std::move(path)), m_temp(std::move(temp)) {}
    ~Attempt() {
        if (m_fd >= 0) ::close(m_fd);
        if (!m_done) ::unlink(m_temp.c_str());
    }
    Attempt(const Attempt&) = delete;
    Attempt& operator=(const Attempt&) = delete;

    [[noreturn]] void Fail(const char* step) const {
        throw std::system_error(errno, std::generic_category(), "cannot write the file \"" + m_path + "\" (" + step + ")");
    }

    const std::string m_path;
    const fs::path m_temp;
    int m_fd = -1;
    bool m_done = false;
};

fs::path Target(const std::string& path) {
    fs::path target = engine::ResourcePath::ToFileSystem(path);
    std::error_code ec;
    if (!fs::is_symlink(target, ec)) return target;
    const fs::path resolved = fs::weakly_canonical(target, ec);
    return ec ? target : resolved;
}

}  // namespace

void AtomicFile::Replace(const std::string& path, std::string_view bytes) {
    static std::atomic<unsigned> counter{0};
    const fs::path target = Target(path);
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    // Hidden, and named by process and call, so neither a listing nor a second writer trips on it.
    const fs::path temp = folder / ("." + target.filename().string() + ".new-" + std::to_string(::getpid()) + "-" +
                                    std::to_string(counter++));

    Attempt attempt(path, temp);
    attempt.m_fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (attempt.m_fd < 0) attempt.Fail("making a new file beside it");
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(attempt.m_fd, old.st_mode & 07777);

    const char* next = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(attempt.m_fd, next, left);
        if (written < 0 && errno == EINTR) continue;
        if (written == 0) errno = EIO;
        if (written <= 0) attempt.Fail("writing");
        next += written;
        left -= static_cast<std::size_t>(written);
    }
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

}  // namespace Vesk::Basic
