#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// UTF-8 text to a file-system path and back, whatever the narrow encoding of the system.
std::filesystem::path Utf8ToPath(std::string_view utf8);
std::string PathToUtf8(const std::filesystem::path& path);

}  // namespace engine
