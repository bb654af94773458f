// Texture2D::PackTextures: atlas packing on stb_rect_pack's skyline packer.
#include <stb_rect_pack.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <stdexcept>
#include <string>

#include "engine/mesh/Texture2D.h"

namespace engine {
namespace {

// A copy of one input texture. A null texture still takes a slot, so indices match the caller's
// span.
struct Source {
    int width = 0, height = 0;  // 0 for a null texture
    std::vector<Color32> pixels;
};

// Width and height are the extent really used, at least 1 each and without padding after the last
// column or row.
struct Layout {
    int width = 0, height = 0;
    std::vector<stbrp_rect> rects;  // in source order; sizes include the padding
};

// Packs the sizes into a strip `width` wide and at most maxSize high; none when they do not fit.
std::optional<Layout> PackInto(const std::vector<std::pair<int, int>>& sizes, int padding, int width, int maxSize) {
    Layout layout;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        stbrp_rect r{};
        r.id = static_cast<int>(i);
        // An empty source takes no room; stb_rect_pack places zero-sized rectangles at the origin.
        r.w = sizes[i].first > 0 ? sizes[i].first + padding : 0;
        r.h = sizes[i].second > 0 ? sizes[i].second + padding : 0;
        layout.rects.push_back(r);
    }
    // The last column and row need no padding beyond them.
    const int targetWidth = width + padding, targetHeight = maxSize + padding;
    // With padding 2, two 4-wide textures take 6 + 6 = 12, just the target for a width of 10. One
    // node per column of the target lets stb_rect_pack work with exact widths instead of rounding
    // them.
    std::vector<stbrp_node> nodes(static_cast<std::size_t>(targetWidth));
    stbrp_context context;
    stbrp_init_target(&context, targetWidth, targetHeight, nodes.data(), static_cast<int>(nodes.size()));
    // The result is zero unless every rectangle was placed, so a partial packing counts as no fit.
    if (!stbrp_pack_rects(&context, layout.rects.data(), static_cast<int>(layout.rects.size()))) return std::nullopt;
    // Starting from 1 gives a 1x1 atlas when all sources are null or there are none.
    layout.width = layout.height = 1;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        if (sizes[i].first <= 0) continue;
        // The bare size is added, not the padded one: a 4-wide texture at x 6 needs a width of 10.
        layout.width = std::max(layout.width, layout.rects[i].x + sizes[i].first);
        layout.height = std::max(layout.height, layout.rects[i].y + sizes[i].second);
    }
    return layout;
}

// The narrowest strip (from a square guess upwards) the sizes fit in; none when even a
// maxSize square is too small.
std::optional<Layout> PackTight(const std::vector<std::pair<int, int>>& sizes, int padding, int maxSize) {
    // Summed as a double, so many large textures cannot overflow it.
    double area = 0;
    int widest = 1;
    for (const auto& [w, h] : sizes) {
        if (w <= 0) continue;
        area += static_cast<double>(w + padding) * (h + padding);
        widest = std::max(widest, w);
        // Rectangles are not rotated, so one side over the limit already rules out every width.
        if (w > maxSize || h > maxSize) return std::nullopt;
    }
    // Two 30x30 textures with padding 2 cover 2 * 32 * 32 = 2048, whose root rounds up to 46. The
    // guess is never narrower than the widest texture.
    int width = std::clamp(std::max(widest, static_cast<int>(std::ceil(std::sqrt(area)))), 1, maxSize);
    for (;;) {
        if (auto layout = PackInto(sizes, padding, width, maxSize)) return layout;
        if (width == maxSize) return std::nullopt;
        // Rounding up makes even a width of 1 grow. With a limit of 64 the tries run 46, 56, 64;
        // the cap makes the last one use the full limit, after which the loop ends.
        width = std::min(maxSize, static_cast<int>(std::ceil(width * 1.2)));
    }
}

// 0 stays 0, as the mark of a null texture, while a real side never shrinks below 1.
int Scaled(int side, double scale) { return side <= 0 ? 0 : std::max(1, static_cast<int>(std::floor(side * scale))); }

}  // namespace

std::vector<TextureRect> Texture2D::PackTextures(std::span<const std::shared_ptr<Texture2D>> textures, int padding,
                                                 int maxSize) {
    if (padding < 0) throw std::invalid_argument("PackTextures: the padding is negative (" + std::to_string(padding) + ")");
    if (maxSize < 1) throw std::invalid_argument("PackTextures: the maximum size is below 1 (" + std::to_string(maxSize) + ")");
    RequireReadable("PackTextures");

    // Copies first: the atlas may be one of its own sources. A texture given more than once is
    // packed once, and every mention of it gets that one rectangle: a merge of many objects that
    // share a few textures makes an atlas of those few.
    std::vector<Source> sources;
    std::vector<std::size_t> sourceOf(textures.size(), 0);
    std::unordered_map<const Texture2D*, std::size_t> seen;
    sources.reserve(textures.size());
    for (std::size_t i = 0; i < textures.size(); ++i) {
        const Texture2D* t = textures[i].get();
        if (t) {
            if (auto known = seen.find(t); known != seen.end()) {
                sourceOf[i] = known->second;
                continue;
            }
            seen.emplace(t, sources.size());
        }
        sourceOf[i] = sources.size();
        if (!t) {
            sources.emplace_back();
            continue;
        }
        if (!t->m_readable)
            throw std::invalid_argument("PackTextures: texture " + std::to_string(i) + " (" + t->Named() + ") is not readable");
        sources.push_back({t->width(), t->height(), t->m_pixels});
    }

    // Too big together for maxSize: shrink every texture alike until they fit.
    double scale = 1.0;
    std::vector<std::pair<int, int>> sizes(sources.size());
    std::optional<Layout> layout;
    for (;;) {
        bool smallest = true;
        for (std::size_t i = 0; i < sources.size(); ++i) {
            sizes[i] = {Scaled(sources[i].width, scale), Scaled(sources[i].height, scale)};
            smallest = smallest && sizes[i].first <= 1 && sizes[i].second <= 1;
        }
        if ((layout = PackTight(sizes, padding, maxSize))) break;
        if (smallest)
            throw std::invalid_argument("PackTextures: " + std::to_string(textures.size()) + " textures do not fit in " +
                                        std::to_string(maxSize) + "x" + std::to_string(maxSize) + " with padding " +
                                        std::to_string(padding));
        scale *= 0.9;
    }

    SetSize(layout->width, layout->height);
    m_pixels.assign(static_cast<std::size_t>(layout->width) * static_cast<std::size_t>(layout->height), Color32{});
    std::vector<TextureRect> packed;
    packed.reserve(sources.size());
    const auto W = static_cast<float>(layout->width), H = static_cast<float>(layout->height);
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const Source& s = sources[i];
        const auto [w, h] = sizes[i];
        if (w <= 0) {
            packed.emplace_back();
            continue;
        }
        const stbrp_rect& r = layout->rects[i];
        for (int y = 0; y < h; ++y) {
            const int sy = static_cast<int>(static_cast<long long>(y) * s.height / h);
            for (int x = 0; x < w; ++x) {
                const int sx = static_cast<int>(static_cast<long long>(x) * s.width / w);
                m_pixels[static_cast<std::size_t>(r.y + y) * static_cast<std::size_t>(layout->width) +
                         static_cast<std::size_t>(r.x + x)] =
                    s.pixels[static_cast<std::size_t>(sy) * static_cast<std::size_t>(s.width) + static_cast<std::size_t>(sx)];
            }
        }
        packed.push_back({static_cast<float>(r.x) / W, static_cast<float>(r.y) / H, static_cast<float>(w) / W,
                          static_cast<float>(h) / H});
    }
    std::vector<TextureRect> placed;
    placed.reserve(textures.size());
    for (std::size_t i = 0; i < textures.size(); ++i) placed.push_back(packed[sourceOf[i]]);
    return placed;
}

}  // namespace engine
