#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace engine::svg {

// A colour as CSS writes it, read to 8-bit red, green and blue and an opacity of 0..1.
struct Color {
    std::uint8_t r = 0, g = 0, b = 0;
    double alpha = 1;
};

// Every CSS colour form an editor writes: #rgb, #rgba, #rrggbb, #rrggbbaa, rgb()/rgba() with
// numbers or percentages, commas or blanks and "/ alpha", hsl()/hsla(), the named colours and
// `transparent`. Nothing for anything else (none, currentColor, url(...), a typo).
std::optional<Color> ParseColor(std::string_view text);

}  // namespace engine::svg
