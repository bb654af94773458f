#pragma once
#include <filesystem>
#include <stdexcept>
#include <string>

namespace engine {

// A resource exists but cannot be used: the file is corrupt or unreadable. A resource that does
// not exist is not an error; the store gives none for it.
class ResourceError : public std::runtime_error {
public:
    ResourceError(std::filesystem::path file, const std::string& message)
        : std::runtime_error(message), m_file(std::move(file)) {}

    const std::filesystem::path& file() const { return m_file; }

private:
    std::filesystem::path m_file;
};

}  // namespace engine
