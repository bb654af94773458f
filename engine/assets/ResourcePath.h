#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// The rules for resource paths ("UI/UIRoot"): the only way from a path a caller gives to a
// file on disk, so nothing can name a file outside the store.
class ResourcePath {
public:
    // "/"-separated, relative, no empty, "." or ".." segment, no backslash or NUL.
    static bool IsValid(std::string_view path);
    // A folder path for listing: a valid path, or "" for the top folder.
    static bool IsValidFolder(std::string_view folder);
    // One segment of a path (a file stem or a folder name).
    static bool IsValidSegment(std::string_view segment);

    // UTF-8 text to a file-system path and back (Utf8ToPath and PathToUtf8, for the store's callers).
    static std::filesystem::path ToFileSystem(std::string_view utf8);
    static std::string FromFileSystem(const std::filesystem::path& path);

    // Whether `file` lies inside `folder`; both must already be canonical.
    static bool IsInside(const std::filesystem::path& file, const std::filesystem::path& folder);
};

}  // namespace engine
