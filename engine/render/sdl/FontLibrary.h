#pragma once
#include <map>
#include <memory>
#include <utility>

#include "engine/render/sdl/FontFileReader.h"
#include "engine/render/sdl/FontFinder.h"
#include "engine/view/TextRun.h"

struct _TTF_Font;

namespace engine {

class FontFace;

// The system font at each size and style asked for, kept while the library lives. It holds
// SDL_ttf open for as long, so faces never outlive the library they were opened with.
//
// All faces share one open font, set to the size and style of the face using it: every open font
// holds its own copy of the file's glyph index (200 KB for the Chinese font) and its own hinting
// state, so a font per size would cost that again for every size on screen. The font reads its
// file through a FontFileReader. Used from one thread, the presenter's.
class FontLibrary {
public:
    // The finder's font (FontFinder::ChineseFont), followed when it changes (see FollowFinder).
    // Throws std::runtime_error when SDL_ttf cannot start or no font covers Chinese.
    FontLibrary();
    // That file, for good.
    explicit FontLibrary(FontFile file);
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    const FontFile& file() const { return m_file; }
    // Sizes below 1 px are drawn at 1 px. Throws std::runtime_error when the font cannot be opened.
    FontFace& Face(int pixelSize, TextRun::Style style);

    // The shared font set to the size and style, opened first if need be; it stays so until
    // another face is used. Throws std::runtime_error naming the file when it cannot be.
    _TTF_Font* Select(int pixelSize, TextRun::Style style);

    // A library made from the finder takes up the font the finder gives now when it is another
    // file than its own (in the browser, the whole font once its package is in): every face,
    // the ones open already too, reads from it from now on, and asks its advances afresh. True
    // when it changed, so that what was drawn with the old one can go. Call between frames.
    bool FollowFinder();

private:
    void Open(int pixelSize);

    bool m_followsFinder = false;
    FontFile m_file;
    std::unique_ptr<FontFileReader> m_reader;  // outlives the font, which reads through it
    _TTF_Font* m_font = nullptr;
    int m_pixelSize = 0;
    TextRun::Style m_style = TextRun::Style::Normal;
    std::map<std::pair<int, TextRun::Style>, std::unique_ptr<FontFace>> m_faces;
};

}  // namespace engine
