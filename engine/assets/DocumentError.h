#pragma once
#include <filesystem>
#include <string>

#include "engine/assets/ResourceError.h"

namespace engine {

// A template, scene or build list document that cannot be used as written. The message leads
// with the document as its writer knows it and the line: "UI/Panel.prefab:12: unknown field ...".
class DocumentError : public ResourceError {
public:
    DocumentError(std::filesystem::path file, const std::string& shownAs, int line, const std::string& what)
        : ResourceError(std::move(file), shownAs + ":" + std::to_string(line) + ": " + what), m_line(line) {}

    int line() const { return m_line; }

private:
    int m_line;
};

}  // namespace engine
