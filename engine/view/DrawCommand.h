#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "engine/core/Color.h"
#include "engine/view/PixelRect.h"
#include "engine/view/TextRun.h"

namespace engine {

// The description of a frame: what the canvases and the 3-D view make and every drawing
// backend draws, so it sits below all of them.

class Texture;
class Texture2D;

// A corner of a mesh: where it lands on the drawing area, in pixels, and where it samples its
// texture, 0..1 across the whole image.
struct MeshVertex {
    float x = 0.0f, y = 0.0f;
    float u = 0.0f, v = 0.0f;
    bool operator==(const MeshVertex&) const = default;
};

// Part of a texture (in the texture's own pixels, as a sprite's rect) stretched over a rectangle.
struct QuadDraw {
    std::shared_ptr<Texture> texture;
    PixelRect source;
    PixelRect dest;
    bool operator==(const QuadDraw&) const = default;
};

// A rectangle of plain colour.
struct FillDraw {
    PixelRect dest;
    bool operator==(const FillDraw&) const = default;
};

// Triangles, three vertices each; untextured when the texture is null.
struct MeshDraw {
    std::shared_ptr<Texture> texture;
    std::vector<MeshVertex> vertices;
    bool operator==(const MeshDraw&) const = default;
};

// A corner of a lit triangle of the 3-D view: where it lands on the drawing area, in pixels;
// its colour (the light it gets times its material's colour) as bytes; and where it samples
// its texture, 0..1 across the image with v running down it, as on the drawing area.
struct ShadedVertex {
    float x = 0.0f, y = 0.0f;
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    float u = 0.0f, v = 0.0f;
    bool operator==(const ShadedVertex&) const = default;
};

// Triangles of the 3-D view, three vertices each, drawn in their order; untextured when the
// texture is null. A texture is multiplied by `tint`, then by the vertex colours: triangles lit
// evenly carry their light in the tint and white vertices, which a backend can draw from a
// tinted copy of the texture, far faster in SDL's software renderer than blending colours per
// pixel. The texture's version is the one the triangles were made with, so a frame whose
// texture has changed since differs from the last one. Without `blend` (every vertex opaque)
// an opaque texture is copied without blending.
struct GeometryDraw {
    std::shared_ptr<const Texture2D> texture;
    std::uint64_t textureVersion = 0;
    Color32 tint{255, 255, 255, 255};
    bool blend = false;
    std::vector<ShadedVertex> vertices;
    bool operator==(const GeometryDraw&) const = default;
};

// A text block placed in a box.
struct TextDraw {
    TextRun run;
    PixelRect box;
    bool operator==(const TextDraw&) const = default;
};

// One drawing call: its shape, the colour that tints (or fills) it, and the clip, if any.
struct DrawCommand {
    std::variant<QuadDraw, FillDraw, MeshDraw, TextDraw, GeometryDraw> shape;
    Color color = Color::White();
    std::optional<ClipRect> clip;
    bool operator==(const DrawCommand&) const = default;
};

// Everything one frame shows. Two equal descriptions show the same pixels (assets are never
// changed in place), which is what lets an unchanged frame go undrawn.
struct FrameDescription {
    int width = 0;
    int height = 0;
    Color clear = Color::Black();
    std::vector<DrawCommand> commands;
    bool operator==(const FrameDescription&) const = default;
};

}  // namespace engine
