#pragma once
#include <cstddef>
#include <map>
#include <memory>
#include <utility>

#include "engine/render/TextRun.h"
#include "engine/render/sdl/FontFinder.h"

namespace engine {

class FontFace;

// The system font opened at each size and style asked for, kept while the library lives. It holds
// SDL_ttf open for as long, so faces never outlive the library they were opened with.
//
// The font file is mapped into memory once and every face reads it there: through a file, each
// glyph a face loads costs a few seeks and reads, thousands of system calls for a screen of
// Chinese text. The mapping costs only the pages the faces touch, shared with other programs.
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
    struct Mapping {
        void* data = nullptr;
        std::size_t size = 0;
        Mapping() = default;
        Mapping(const Mapping&) = delete;
        Mapping& operator=(const Mapping&) = delete;
        ~Mapping();
    };

    FontFile m_file;
    Mapping m_mapping;  // outlives the faces, which read it
    std::map<std::pair<int, TextRun::Style>, std::unique_ptr<FontFace>> m_faces;
};

}  // namespace engine
