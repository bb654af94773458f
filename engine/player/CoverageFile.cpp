/*
 * Keeps a set of text facts in a headed, line-based file that several processes may extend at
 * once. Merge locks the file, reads it through the locked descriptor, adds the new facts and
 * renames a finished temporary over the path. Read can do without the lock because the rename
 * shows it either the old content or the new. Both parse with the same function and report the
 * failures they detect as CoverageFileError.
 */
#include "engine/player/CoverageFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace engine {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const fs::path& file, const std::string& what) {
    throw CoverageFileError("coverage file " + file.string() + ": " + what);
}

std::string SystemError() { return std::strerror(errno); }

// Empty text is valid and yields no facts, because LockedFile creates a missing file with zero
// bytes before Merge reads it. Otherwise the first line must equal the header exactly; blank lines
// are skipped and duplicates collapse in the set.
std::set<std::string> Parse(const fs::path& file, const std::string& text) {
    std::set<std::string> facts;
    if (text.empty()) return facts;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (number == 1) {
            if (line != CoverageFile::kHeader) Fail(file, "line 1 is not \"" + std::string(CoverageFile::kHeader) + "\"");
            continue;
        }
        if (line.empty()) continue;
        facts.insert(line);
    }
    return facts;
}

// The set iterates in sorted order, so equal facts give identical bytes.
std::string Content(const std::set<std::string>& facts) {
    std::string text = std::string(CoverageFile::kHeader) + "\n";
    for (const std::string& fact : facts) text += fact + "\n";
    return text;
}

// Holds an exclusive lock on the file as it is at its path: a lock on a file that another run
// has just replaced guards nothing, so the lock is taken again on the new one.
class LockedFile {
public:
    explicit LockedFile(const fs::path& file) {
        while (true) {
            m_fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
            if (m_fd < 0) Fail(file, "cannot open it (" + SystemError() + ")");
            if (::flock(m_fd, LOCK_EX) != 0) Fail(file, "cannot lock it (" + SystemError() + ")");
            // flock holds the inode, not the name. If run A renames a new file into place while
            // run B waits, B wakes holding the old inode; comparing device and inode of descriptor
            // and path reveals that, and B closes and opens again.
            struct stat held{}, named{};
            if (::fstat(m_fd, &held) == 0 && ::stat(file.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
                held.st_dev == named.st_dev)
                return;
            ::close(m_fd);
        }
    }
    ~LockedFile() { ::close(m_fd); }
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;

    std::string ReadAll(const fs::path& file) const {
        std::string text;
        char buffer[4096];
        ::lseek(m_fd, 0, SEEK_SET);
        while (true) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n < 0) Fail(file, "cannot read it (" + SystemError() + ")");
            if (n == 0) return text;
            text.append(buffer, static_cast<std::size_t>(n));
        }
    }

private:
    int m_fd = -1;
};

}  // namespace

std::set<std::string> CoverageFile::Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::error_code ec;
        if (!fs::exists(file, ec)) return {};
        Fail(file, "cannot read it");
    }
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(file, text.str());
}

void CoverageFile::Merge(const fs::path& file, const std::set<std::string>& facts) {
    const LockedFile locked(file);
    std::set<std::string> all = Parse(file, locked.ReadAll(file));
    all.insert(facts.begin(), facts.end());

    // Written beside it and renamed over it while the lock is held.
    const fs::path temp = file.string() + ".tmp-" + std::to_string(::getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << Content(all);
        // Closing before the check lets a failed final flush show in the stream state.
        out.close();
        if (!out) {
            std::error_code ec;
            fs::remove(temp, ec);
            Fail(file, "cannot write " + temp.string());
        }
    }
    std::error_code ec;
    fs::rename(temp, file, ec);
    if (ec) {
        fs::remove(temp, ec);
        Fail(file, "cannot replace it (" + ec.message() + ")");
    }
}

}  // namespace engine
