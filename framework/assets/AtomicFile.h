#pragma once
#include <string>
#include <string_view>

namespace Vesk::Basic {

// Gives the file at `path` (UTF-8, used as it stands) the content `bytes` so that it holds,
// at every moment, either its old content or the whole new one: a crash or a full disk midway
// leaves the old file as it was. The bytes go to a new file beside it, are flushed to the disk,
// and the new file is renamed over the old one; a symbolic link keeps pointing where it did,
// and the file keeps its permissions. Raises std::system_error naming the path and the step
// that failed; nothing of the new file is left behind then.
class AtomicFile {
public:
    static void Replace(const std::string& path, std::string_view bytes);
};

}  // namespace Vesk::Basic
