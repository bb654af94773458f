#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Gives the file at `path` (UTF-8, used as it stands) the content `bytes` so that it holds,
// at every moment, either its old content or the whole new one: a crash or a full disk midway
// leaves the old file as it was. The bytes go to a new file beside it, are flushed to the disk,
// and the new file is renamed over the old one; a symbolic link keeps pointing where it did,
// and the file keeps its permissions. Raises std::system_error naming the path and the step
// that failed; nothing of the new file is left behind then. The new file is named by process
// and call (".<name>.new-<pid>-<n>"), so two writers never share one, and one that a crash left
// behind is known for what it is.
//
// Only a regular file is replaced so. Anything else at the path (a folder, a device, a named
// pipe) is refused: a rename would put a file in its place. A file of several hard links is
// written in place, since a rename would leave the other names with the old content; such a
// write is not atomic.
class AtomicFile {
public:
    static void Replace(const std::string& path, std::string_view bytes);

    // What stands at `path` when something is there that is not a regular file (symbolic links
    // followed): "a folder", "a device", "a named pipe", "a socket", "something other than a
    // file". None when nothing is there or a regular file is.
    static std::optional<std::string> NotARegularFile(const std::string& path);
};

}  // namespace engine
