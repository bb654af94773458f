/*
 * Turns an image file's bytes into a texture without decoding the pixels. The file ending picks
 * the header reader, which supplies the pixel size and, where there is one, the subject region;
 * the bytes are then kept as they came. The asset kind's loader passes its bytes straight to
 * FromFile, so a load through the kind and a direct call go through the same checks.
 */
#include "engine/assets/Texture.h"

#include <stdexcept>

#include "engine/assets/ImageHeader.h"
#include "engine/assets/ResourcePath.h"
#include "engine/assets/SvgSupport.h"
#include "engine/core/ErrorBoundary.h"

namespace engine {

Texture::Texture(std::filesystem::path file, std::vector<unsigned char> bytes, FileType type, int width, int height)
    : m_file(std::move(file)), m_bytes(std::move(bytes)), m_type(type), m_width(width), m_height(height) {}

std::shared_ptr<Texture> Texture::FromFile(const std::filesystem::path& file, std::vector<unsigned char> bytes) {
    const std::string ending = ResourcePath::FromFileSystem(file.extension());
    FileType type;
    ImageHeader header;
    if (ending == ".png") {
        type = FileType::Png;
        header = ImageHeader::ReadPng(bytes);
    } else if (ending == ".svg") {
        type = FileType::Svg;
        header = ImageHeader::ReadSvg(bytes);
        // What the drawing leaves out is told as the picture loads, headless runs included;
        // the rest of the picture is still drawn.
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        for (const svg::Undrawn& item : svg::FindUndrawn(text))
            CaughtErrors::Record("loading", svg::Describe(file.string(), item));
    } else if (ending == ".jpg") {
        type = FileType::Jpg;
        header = ImageHeader::ReadJpeg(bytes);
    } else {
        // Every branch that goes on has set type and header, so neither is used unset below.
        throw std::runtime_error("\"" + ending + "\" is not an image file ending");
    }
    // The bytes are given up only here, because the header readers and the text view for the SVG
    // report still read from them above.
    auto texture = std::make_shared<Texture>(file, std::move(bytes), type, header.width, header.height);
    texture->SetSubject(header.subject);
    return texture;
}

const AssetKind& Texture::Kind() {
    static const AssetKind kind{
        "Texture",
        {".png", ".svg", ".jpg"},
        [](const std::filesystem::path& file, std::vector<unsigned char> bytes, const std::string&) {
            return FromFile(file, std::move(bytes));
        },
    };
    return kind;
}

}  // namespace engine
