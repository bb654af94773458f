#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine::svg {

// The font the texts of pictures are drawn in: the one the engine draws its own texts with,
// which the drawing backend names as it opens it, before it draws any picture. Until one is
// named (a program that decodes pictures with no presenter), a picture's text is not drawn.
void SetTextFont(const std::string& path, int faceIndex);
bool HasTextFont();

// A line of text as coverage, one byte a pixel, `ascent` pixels from its top to its baseline.
struct TextCoverage {
    int w = 0, h = 0, ascent = 0;
    std::vector<std::uint8_t> alpha;
};

// The line drawn at `pixelSize`, bold or not; none when no font is named, it cannot be opened,
// or the text draws nothing. Safe from any thread: the font is used by one at a time.
std::optional<TextCoverage> DrawTextLine(const std::string& utf8, int pixelSize, bool bold);

}  // namespace engine::svg
