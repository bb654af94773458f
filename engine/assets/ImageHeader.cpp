#include "engine/assets/ImageHeader.h"

#include <pugixml.hpp>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {
namespace {

std::uint32_t BigEndian32(const std::vector<unsigned char>& b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) |
           std::uint32_t{b[at + 3]};
}

int BigEndian16(const std::vector<unsigned char>& b, std::size_t at) { return (int{b[at]} << 8) | int{b[at + 1]}; }

// Decoding is where an image costs: width x height x 4 bytes, at once. The header alone tells,
// so an image too large to draw is refused before a byte of it is decoded.
void RequireDrawable(std::int64_t width, std::int64_t height, const char* format) {
    if (width <= 0 || height <= 0) throw std::runtime_error(std::string(format) + " image has a zero width or height");
    constexpr std::int64_t kMax = ImageHeader::kMaxSide;
    if (width > kMax || height > kMax)
        throw std::runtime_error(std::string(format) + " image is " + std::to_string(width) + " x " +
                                 std::to_string(height) + " pixels, larger than the " + std::to_string(kMax) + " x " +
                                 std::to_string(kMax) + " the engine draws");
}

// JPEG markers that carry no length field after them.
bool IsStandaloneMarker(int marker) { return marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8); }

// Every start-of-frame marker (baseline, progressive, lossless, arithmetic); C4, C8 and CC share
// the range but are tables and extensions.
bool IsFrameMarker(int marker) {
    return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}

// A length in the units an SVG root may use, in pixels at 96 per inch; none for relative units
// (percentages, em), which only a viewBox can replace.
std::optional<double> SvgLength(const char* text) {
    if (!text || !*text) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || !std::isfinite(value)) return std::nullopt;
    std::string_view unit(end);
    while (!unit.empty() && unit.back() == ' ') unit.remove_suffix(1);
    if (unit.empty() || unit == "px") return value;
    if (unit == "pt") return value * 96.0 / 72.0;
    if (unit == "pc") return value * 16.0;
    if (unit == "in") return value * 96.0;
    if (unit == "cm") return value * 96.0 / 2.54;
    if (unit == "mm") return value * 96.0 / 25.4;
    return std::nullopt;
}

struct ViewBox {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

std::optional<ViewBox> SvgViewBox(const char* text) {
    if (!text || !*text) return std::nullopt;
    std::array<double, 4> v{};
    const char* at = text;
    for (double& number : v) {
        while (*at == ' ' || *at == ',' || *at == '\t' || *at == '\n' || *at == '\r') ++at;
        char* end = nullptr;
        number = std::strtod(at, &end);
        if (end == at || !std::isfinite(number)) return std::nullopt;
        at = end;
    }
    if (v[2] <= 0 || v[3] <= 0) return std::nullopt;
    return ViewBox{v[0], v[1], v[2], v[3]};
}

std::int64_t RoundSvgPixels(double value) {
    // Anything this large is refused as too large to draw; rounding it exactly does not matter.
    if (value > 1e15) return std::int64_t{1} << 50;
    const auto pixels = std::llround(value);
    // A sub-pixel drawing still draws; only a zero or negative size is meaningless.
    return value > 0 && pixels < 1 ? 1 : pixels;
}

}  // namespace

ImageHeader ImageHeader::ReadPng(const std::vector<unsigned char>& bytes) {
    static constexpr std::array<unsigned char, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() < kSignature.size() || std::memcmp(bytes.data(), kSignature.data(), kSignature.size()) != 0)
        throw std::runtime_error("not a PNG image");
    // Signature, then the IHDR chunk: length, type, width, height and five one-byte fields.
    if (bytes.size() < 8 + 8 + 13) throw std::runtime_error("truncated PNG header");
    if (std::memcmp(bytes.data() + 12, "IHDR", 4) != 0)
        throw std::runtime_error("PNG image does not start with an IHDR chunk");
    if (BigEndian32(bytes, 8) != 13) throw std::runtime_error("PNG IHDR chunk has a wrong length");
    const std::int64_t width = BigEndian32(bytes, 16);
    const std::int64_t height = BigEndian32(bytes, 20);
    RequireDrawable(width, height, "PNG");
    return {static_cast<int>(width), static_cast<int>(height), std::nullopt};
}

ImageHeader ImageHeader::ReadJpeg(const std::vector<unsigned char>& bytes) {
    if (bytes.size() < 2 || bytes[0] != 0xff || bytes[1] != 0xd8) throw std::runtime_error("not a JPEG image");
    std::size_t at = 2;
    while (true) {
        if (at >= bytes.size()) throw std::runtime_error("truncated JPEG header");
        if (bytes[at] != 0xff) throw std::runtime_error("JPEG header has a broken marker");
        // Any number of 0xFF fill bytes may come before a marker code.
        while (at < bytes.size() && bytes[at] == 0xff) ++at;
        if (at >= bytes.size()) throw std::runtime_error("truncated JPEG header");
        const int marker = bytes[at++];
        if (IsStandaloneMarker(marker)) continue;
        if (marker == 0xd9 || marker == 0xda) throw std::runtime_error("JPEG image has no frame header");
        if (at + 2 > bytes.size()) throw std::runtime_error("truncated JPEG header");
        const int length = BigEndian16(bytes, at);
        if (length < 2) throw std::runtime_error("JPEG header has a broken segment length");
        if (IsFrameMarker(marker)) {
            // Length, sample precision, then height before width.
            if (length < 7 || at + 7 > bytes.size()) throw std::runtime_error("truncated JPEG header");
            const int height = BigEndian16(bytes, at + 3);
            const int width = BigEndian16(bytes, at + 5);
            RequireDrawable(width, height, "JPEG");
            return {width, height, std::nullopt};
        }
        at += static_cast<std::size_t>(length);
    }
}

ImageHeader ImageHeader::ReadSvg(const std::vector<unsigned char>& bytes) {
    // The vector rasteriser's time grows with the drawing's shapes, which only the size bounds.
    if (bytes.size() > kMaxSvgBytes)
        throw std::runtime_error("SVG image is " + std::to_string(bytes.size()) + " bytes, more than the " +
                                 std::to_string(kMaxSvgBytes) + " the engine reads");
    pugi::xml_document doc;
    const auto parsed = doc.load_buffer(bytes.data(), bytes.size());
    if (!parsed)
        throw std::runtime_error("not an SVG image: " + std::string(parsed.description()) + " at byte " +
                                 std::to_string(parsed.offset));
    const pugi::xml_node root = doc.document_element();
    const std::string_view rootName = root.name();
    if (rootName != "svg" && !rootName.ends_with(":svg"))
        throw std::runtime_error("not an SVG image: the root element is <" + std::string(rootName) + ">");

    auto width = SvgLength(root.attribute("width").as_string(nullptr));
    auto height = SvgLength(root.attribute("height").as_string(nullptr));
    const auto viewBox = SvgViewBox(root.attribute("viewBox").as_string(nullptr));
    if (!width || !height) {
        if (!viewBox) throw std::runtime_error("SVG image has no usable width and height nor a viewBox");
        // With one side given, the other follows the viewBox's aspect ratio.
        if (width) height = *width * viewBox->height / viewBox->width;
        else if (height) width = *height * viewBox->width / viewBox->height;
        else {
            width = viewBox->width;
            height = viewBox->height;
        }
    }
    if (*width <= 0 || *height <= 0) throw std::runtime_error("SVG image has a zero width or height");
    const std::int64_t pixelWidth = RoundSvgPixels(*width);
    const std::int64_t pixelHeight = RoundSvgPixels(*height);
    RequireDrawable(pixelWidth, pixelHeight, "SVG");
    ImageHeader header{static_cast<int>(pixelWidth), static_cast<int>(pixelHeight), std::nullopt};

    const pugi::xml_node view = root.find_child_by_attribute("view", "id", "subject");
    if (!view) return header;
    const auto area = SvgViewBox(view.attribute("viewBox").as_string(nullptr));
    if (!area) throw std::runtime_error("SVG image's <view id=\"subject\"> has no usable viewBox");
    // The drawing's coordinates map onto the pixels through the root's viewBox, if it has one.
    const ViewBox frame = viewBox.value_or(ViewBox{0, 0, *width, *height});
    const double sx = static_cast<double>(pixelWidth) / frame.width, sy = static_cast<double>(pixelHeight) / frame.height;
    header.subject = Region{static_cast<float>((area->x - frame.x) * sx), static_cast<float>((area->y - frame.y) * sy),
                            static_cast<float>(area->width * sx), static_cast<float>(area->height * sy)};
    return header;
}

}  // namespace engine
