/*
 * Checks resource paths in two forms: as text, segment by segment, and as canonical file paths,
 * part by part, once symlinks have been followed.
 */
#include "engine/assets/ResourcePath.h"

#include <algorithm>

#include "engine/platform/Utf8Path.h"

namespace engine {

bool ResourcePath::IsValidSegment(std::string_view segment) {
    if (segment.empty() || segment == "." || segment == "..") return false;
    // The explicit length keeps the NUL in the set; a view made from the bare literal would end
    // before it.
    return segment.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

bool ResourcePath::IsValid(std::string_view path) {
    if (path.empty()) return false;
    std::size_t start = 0;
    while (true) {
        const auto slash = path.find('/', start);
        const auto segment = path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
        // A doubled slash, or one at either end, leaves an empty segment, so "UI/" and "/UI" both
        // fail here.
        if (!IsValidSegment(segment)) return false;
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

bool ResourcePath::IsValidFolder(std::string_view folder) { return folder.empty() || IsValid(folder); }

std::filesystem::path ResourcePath::ToFileSystem(std::string_view utf8) { return Utf8ToPath(utf8); }

std::string ResourcePath::FromFileSystem(const std::filesystem::path& path) { return PathToUtf8(path); }

bool ResourcePath::IsInside(const std::filesystem::path& file, const std::filesystem::path& folder) {
    auto f = file.begin();
    for (auto part = folder.begin(); part != folder.end(); ++part, ++f) {
        // A trailing separator of the folder shows up as an empty last part.
        if (part->empty() && std::next(part) == folder.end()) break;
        // Whole parts are compared, so "/res2/a" does not count as inside "/res".
        if (f == file.end() || *f != *part) return false;
    }
    // Something must be left over: a folder is not inside itself.
    return f != file.end();
}

}  // namespace engine
