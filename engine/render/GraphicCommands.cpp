#include "engine/render/GraphicCommands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIDrawList.h"

namespace engine {
namespace {

PixelRect ToPixels(const Rect& r, GraphicCommands::Mapping m) {
    return {m.offsetX + r.x * m.x, m.offsetY + r.y * m.y, r.width * m.x, r.height * m.y};
}

// No clip means unclipped, whereas a clip of zero size is kept as a clip. Scaling comes before
// rounding, so edges snap to drawing-area pixels.
std::optional<ClipRect> ClipOf(const UIDrawItem& item, GraphicCommands::Mapping m) {
    if (!item.clip) return std::nullopt;
    return ClipRect::Nearest(ToPixels(*item.clip, m));
}

// The part of the destination and of the source a straight fill keeps. Screen and texture rows
// both run downwards, so "from the bottom" keeps the lower end of each.
void CutStraight(const Image& image, PixelRect& dest, PixelRect& source) {
    const float amount = image.fillAmount();
    const bool fromFarSide = image.fillOrigin() == 1;  // right, or top
    if (image.fillMethod() == Image::FillMethod::Horizontal) {
        const float keptDest = dest.width * amount;
        const float keptSource = source.width * amount;
        // Uses the old widths, so it must run before they are overwritten. A quarter kept from the
        // right of a 200 wide destination and a 64 wide source moves them by 150 and 48 and leaves
        // 50 and 16.
        if (fromFarSide) dest.x += dest.width - keptDest, source.x += source.width - keptSource;
        dest.width = keptDest, source.width = keptSource;
        return;
    }
    const float keptDest = dest.height * amount;
    const float keptSource = source.height * amount;
    // The test is the reverse of the horizontal one: y grows downwards, so origin 0, the bottom,
    // is the side that needs the shift.
    if (!fromFarSide) dest.y += dest.height - keptDest, source.y += source.height - keptSource;
    dest.height = keptDest, source.height = keptSource;
}

// Where the ray from the centre at `angle` leaves the square [-1, 1]², angles in screen terms
// (y down, so a growing angle turns clockwise as seen).
std::array<float, 2> SquareEdge(float angle) {
    const float dx = std::cos(angle);
    const float dy = std::sin(angle);
    // Dividing by the larger component puts the point on the square's edge: 0° gives (1, 0) and
    // 45° gives (1, 1). Sine and cosine are never both zero, so reach is positive.
    const float reach = std::max(std::abs(dx), std::abs(dy));
    return {dx / reach, dy / reach};
}

float StartAngle(int origin) {
    constexpr float kQuarter = std::numbers::pi_v<float> / 2.0f;
    switch (origin) {
        case 1: return 0.0f;             // right
        case 2: return 3.0f * kQuarter;  // top
        case 3: return 2.0f * kQuarter;  // left
        default: return kQuarter;        // bottom
    }
}

// The swept part as a fan of triangles around the centre. The square is cut at its corners
// as well as at both ends of the sweep, so every triangle's outer edge lies along one side.
std::vector<MeshVertex> RadialFan(const Image& image, const PixelRect& dest, const PixelRect& source, float textureW,
                                  float textureH) {
    constexpr float kQuarter = std::numbers::pi_v<float> / 2.0f;
    const float start = StartAngle(image.fillOrigin());
    const float sweep = image.fillAmount() * 4.0f * kQuarter * (image.fillClockwise() ? 1.0f : -1.0f);

    std::vector<float> angles{start};
    const float lo = std::min(start, start + sweep);
    const float hi = std::max(start, start + sweep);
    std::vector<float> corners;
    // Corners lie at 45° plus multiples of 90°. Half a clockwise turn from the top runs from 270°
    // to 450°: the first candidate is 315°, then 405°, and 495° ends the loop. Both bounds are
    // strict, since a corner equal to an end of the sweep would add a triangle without area.
    for (float corner = std::ceil((lo - kQuarter / 2) / kQuarter) * kQuarter + kQuarter / 2; corner < hi; corner += kQuarter)
        if (corner > lo) corners.push_back(corner);
    // The loop collects corners in rising order, but a counterclockwise sweep meets them falling;
    // unreversed, the triangles would overlap.
    if (sweep < 0) std::reverse(corners.begin(), corners.end());
    angles.insert(angles.end(), corners.begin(), corners.end());
    angles.push_back(start + sweep);

    // Takes a point of the [-1, 1] square to fractions 0..1 of the rectangle, used alike for
    // position and texture. Without a texture size the fractions themselves serve as u and v.
    const auto vertexAt = [&](float sx, float sy) {
        const float fx = (sx + 1.0f) * 0.5f;
        const float fy = (sy + 1.0f) * 0.5f;
        const float u = textureW > 0 ? (source.x + fx * source.width) / textureW : fx;
        const float v = textureH > 0 ? (source.y + fy * source.height) / textureH : fy;
        return MeshVertex{dest.x + fx * dest.width, dest.y + fy * dest.height, u, v};
    };
    const MeshVertex centre = vertexAt(0.0f, 0.0f);
    std::vector<MeshVertex> out;
    for (std::size_t i = 0; i + 1 < angles.size(); ++i) {
        const auto a = SquareEdge(angles[i]);
        const auto b = SquareEdge(angles[i + 1]);
        out.insert(out.end(), {centre, vertexAt(a[0], a[1]), vertexAt(b[0], b[1])});
    }
    return out;
}

TextRun::Align AlignOf(TextAnchor a) {
    switch (a) {
        case TextAnchor::UpperLeft:
        case TextAnchor::MiddleLeft:
        case TextAnchor::LowerLeft: return TextRun::Align::Left;
        case TextAnchor::UpperCenter:
        case TextAnchor::MiddleCenter:
        case TextAnchor::LowerCenter: return TextRun::Align::Center;
        case TextAnchor::UpperRight:
        case TextAnchor::MiddleRight:
        case TextAnchor::LowerRight: return TextRun::Align::Right;
    }
    return TextRun::Align::Left;
}

TextRun::VerticalAlign VerticalAlignOf(TextAnchor a) {
    switch (a) {
        case TextAnchor::UpperLeft:
        case TextAnchor::UpperCenter:
        case TextAnchor::UpperRight: return TextRun::VerticalAlign::Top;
        case TextAnchor::MiddleLeft:
        case TextAnchor::MiddleCenter:
        case TextAnchor::MiddleRight: return TextRun::VerticalAlign::Middle;
        case TextAnchor::LowerLeft:
        case TextAnchor::LowerCenter:
        case TextAnchor::LowerRight: return TextRun::VerticalAlign::Bottom;
    }
    return TextRun::VerticalAlign::Top;
}

// The part of the source with the destination's proportions, so the sprite covers it
// undistorted: the middle, or, for a picture that says where its subject lies, the part
// nearest the middle that holds the subject; where none can (an upright screen, say), the part
// nearest the middle that the subject fills.
void CropToCover(const PixelRect& dest, PixelRect& source, const std::optional<ImageHeader::Region>& subject) {
    if (dest.width <= 0.0f || dest.height <= 0.0f || source.width <= 0.0f || source.height <= 0.0f) return;
    const float destAspect = dest.width / dest.height;
    // Where the kept span of `length` starts along a side of `whole` from `start`, given the
    // subject's span there.
    const auto place = [](float start, float whole, float length, std::optional<std::pair<float, float>> span) {
        float at = start + (whole - length) * 0.5f;
        if (span) {
            const auto [from, size] = *span;
            const float last = from + size - length;
            at = std::clamp(at, std::min(from, last), std::max(from, last));
        }
        return std::clamp(at, start, start + whole - length);
    };
    using Span = std::optional<std::pair<float, float>>;
    if (source.width / source.height > destAspect) {
        const float kept = source.height * destAspect;
        source.x = place(source.x, source.width, kept, subject ? Span({subject->x, subject->width}) : std::nullopt);
        source.width = kept;
    } else {
        const float kept = source.width / destAspect;
        source.y = place(source.y, source.height, kept, subject ? Span({subject->y, subject->height}) : std::nullopt);
        source.height = kept;
    }
}

}  // namespace

void GraphicCommands::ForImage(const Image& image, const UIDrawItem& item, Mapping toPixels, std::vector<DrawCommand>& out) {
    const std::shared_ptr<Sprite>& sprite = image.sprite();
    const Rect screen = sprite && image.preserveAspect() ? image.ContentScreenRect() : item.screenRect;
    PixelRect dest = ToPixels(screen, toPixels);
    const std::optional<ClipRect> clip = ClipOf(item, toPixels);
    const std::shared_ptr<Texture> texture = sprite ? sprite->texture() : nullptr;
    PixelRect source;
    if (sprite) source = {sprite->rect().x, sprite->rect().y, sprite->rect().width, sprite->rect().height};
    if (sprite && image.envelopeAspect() && !image.preserveAspect()) CropToCover(dest, source, texture->subject());

    const bool filled = image.type() == Image::Type::Filled;
    if (filled && image.fillAmount() <= 0.0f) return;
    if (filled && image.fillMethod() == Image::FillMethod::Radial360 && image.fillAmount() < 1.0f) {
        const float texW = texture ? static_cast<float>(texture->width()) : 0.0f;
        const float texH = texture ? static_cast<float>(texture->height()) : 0.0f;
        out.push_back({MeshDraw{texture, RadialFan(image, dest, source, texW, texH)}, item.color, clip});
        return;
    }
    if (filled && image.fillMethod() != Image::FillMethod::Radial360) CutStraight(image, dest, source);
    if (dest.empty()) return;
    if (!texture) {
        out.push_back({FillDraw{dest}, item.color, clip});
        return;
    }
    out.push_back({QuadDraw{texture, source, dest}, item.color, clip});
}

void GraphicCommands::ForText(const Text& text, const UIDrawItem& item, Mapping toPixels, std::vector<DrawCommand>& out) {
    if (text.text().empty()) return;
    const bool truncates = text.verticalOverflow() == VerticalWrapMode::Truncate;
    // Only truncating text vanishes with a flat box; overflowing text is still sent.
    if (truncates && item.screenRect.height <= 0.0f) return;
    // Divides the box size below, so zero or less becomes 1. With a factor of 2, a 300 wide box
    // wraps at 150 units, and a toPixels.y of 1.5 makes the scale 3.
    const float unit = item.scaleFactor > 0.0f ? item.scaleFactor : 1.0f;
    TextRun run;
    run.text = text.text();
    run.fontSize = text.fontSize();
    // One scale serves both axes, taken from the vertical mapping, even when x and y differ.
    run.scale = unit * toPixels.y;
    run.style = text.fontStyle() == FontStyle::Bold ? TextRun::Style::Bold : TextRun::Style::Normal;
    run.lineSpacing = text.lineSpacing();
    run.align = AlignOf(text.alignment());
    run.verticalAlign = VerticalAlignOf(text.alignment());
    // The measurer works in canvas units, and so must the line breaking.
    if (text.horizontalOverflow() == HorizontalWrapMode::Wrap) run.wrapWidth = item.screenRect.width / unit;
    if (truncates) run.maxHeight = item.screenRect.height / unit;
    out.push_back({TextDraw{std::move(run), ToPixels(item.screenRect, toPixels)}, item.color, ClipOf(item, toPixels)});
}

void GraphicCommands::ForBars(const PixelRect& frame, float top, float bottom, const Color& color, std::vector<DrawCommand>& out) {
    const std::optional<ClipRect> none;
    out.push_back({FillDraw{PixelRect{frame.x, frame.y, frame.width, top - frame.y}}, color, none});
    out.push_back({FillDraw{PixelRect{frame.x, bottom, frame.width, frame.y + frame.height - bottom}}, color, none});
}

}  // namespace engine
