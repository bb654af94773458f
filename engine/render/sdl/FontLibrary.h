#pragma once
#include <map>
#include <memory>
#include <utility>

#include "engine/render/TextRun.h"
#include "engine/render/sdl/FontFinder.h"

namespace engine {

class FontFace;

// The system font opened at each size and style asked for, kept while the library lives. It holds
// SDL_ttf open for as long, so faces never outlive the library they were opened with.
class FontLibrary {
public:
    // Throws std::runtime_error when SDL_ttf cannot start or no font covers Chinese.
    FontLibrary();
    explicit FontLibrary(FontFile file);
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    const FontFile& file() const { return m_file; }
    // Sizes below 1 px are drawn at 1 px. Throws std::runtime_error when the font cannot be opened.
    FontFace& Face(int pixelSize, TextRun::Style style);

private:
    FontFile m_file;
    std::map<std::pair<int, TextRun::Style>, std::unique_ptr<FontFace>> m_faces;
};

}  // namespace engine
