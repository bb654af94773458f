#include "engine/render/sdl/SdlPresenter.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "engine/assets/Texture.h"
#include "engine/render/sdl/FontLibrary.h"
#include "engine/render/sdl/FontTextMeasurer.h"
#include "engine/render/sdl/Window.h"
#include "engine/sdl/SdlError.h"

namespace engine {
namespace {

// Clamping comes first because a value past 255 would wrap in the cast: 1.2 would give 306 and end
// up as 50. Halves round up, so 0.5 gives 127.5 and then 128.
Uint8 ToByte(float c) { return static_cast<Uint8>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)); }

SDL_Color ToSdl(const Color& c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }

bool SameCorner(const SDL_Vertex& a, const SDL_Vertex& b) { return std::memcmp(&a, &b, sizeof(SDL_Vertex)) == 0; }

// Whether triangles p and q (three corners each), sharing two corners, make an upright
// rectangle cut along its diagonal with one colour throughout.
bool RectanglePair(const SDL_Vertex* p, const SDL_Vertex* q) {
    const SDL_Vertex* corners[4] = {&p[0], &p[1], &p[2], nullptr};
    for (int k = 0; k < 3; ++k)
        if (!SameCorner(q[k], p[0]) && !SameCorner(q[k], p[1]) && !SameCorner(q[k], p[2])) corners[3] = &q[k];
    if (!corners[3]) return false;
    float xs[2] = {corners[0]->position.x, corners[0]->position.x}, ys[2] = {corners[0]->position.y, corners[0]->position.y};
    for (const SDL_Vertex* c : corners) {
        xs[0] = std::min(xs[0], c->position.x), xs[1] = std::max(xs[1], c->position.x);
        ys[0] = std::min(ys[0], c->position.y), ys[1] = std::max(ys[1], c->position.y);
        if (std::memcmp(&c->color, &corners[0]->color, sizeof(SDL_Color)) != 0) return false;
    }
    int seen = 0;
    for (const SDL_Vertex* c : corners) {
        const bool left = c->position.x == xs[0], top = c->position.y == ys[0];
        if ((!left && c->position.x != xs[1]) || (!top && c->position.y != ys[1])) return false;
        seen |= 1 << ((left ? 0 : 1) + (top ? 0 : 2));
    }
    if (seen != 15) return false;
    // The shared corners are opposite: the edge they share is the diagonal.
    const SDL_Vertex* shared[2] = {};
    int n = 0;
    for (int k = 0; k < 3; ++k)
        if (SameCorner(q[k], p[0]) || SameCorner(q[k], p[1]) || SameCorner(q[k], p[2])) shared[n++] = &q[k];
    return n == 2 && shared[0]->position.x != shared[1]->position.x && shared[0]->position.y != shared[1]->position.y;
}

int SharedCorners(const SDL_Vertex* p, const SDL_Vertex* q) {
    int n = 0;
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) n += SameCorner(p[i], q[k]) ? 1 : 0;
    return n;
}

// Where a run of triangles must be cut so that SDL pairs none wrongly: SDL looks at each
// triangle with the one before it, and after it has copied a pair starts again afresh.
std::vector<std::size_t> MisreadPairs(const std::vector<SDL_Vertex>& v) {
    std::vector<std::size_t> cuts;
    std::size_t previous = SIZE_MAX;
    for (std::size_t at = 0; at + 2 < v.size(); at += 3) {
        if (previous == SIZE_MAX || SharedCorners(&v[previous], &v[at]) != 2) {
            previous = at;
        } else if (RectanglePair(&v[previous], &v[at])) {
            previous = SIZE_MAX;
        } else {
            cuts.push_back(at);
            previous = at;
        }
    }
    return cuts;
}

// Colour and alpha modulation stay on the texture after the draw, and a cached texture can serve
// draws of different tints, so this has to run before each copy.
void Tint(SDL_Texture* texture, const Color& tint) {
    const SDL_Color c = ToSdl(tint);
    SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(texture, c.a);
}

// The raster pixels a source rectangle (in texture pixels) covers; never empty, so a sliver of a
// filled image still samples its edge.
SDL_Rect RasterRect(const PixelRect& source, float scaleX, float scaleY) {
    // The edges are rounded, not the width, so neighbouring sources meet without a gap or overlap.
    // At scale 1.5, a source from 10 to 15 covers 15 to 23, and the next one starts at 23.
    const int left = static_cast<int>(std::lround(source.x * scaleX));
    const int top = static_cast<int>(std::lround(source.y * scaleY));
    const int right = static_cast<int>(std::lround(source.right() * scaleX));
    const int bottom = static_cast<int>(std::lround(source.bottom() * scaleY));
    return {left, top, std::max(1, right - left), std::max(1, bottom - top)};
}

// The result may be a fraction, which DrawText rounds. Text wider than its box overhangs it: 140
// pixels centred in a box of 100 at x 10 start at -10.
float TextX(const TextRun& run, const PixelRect& box, int width) {
    switch (run.align) {
        case TextRun::Align::Left: return box.x;
        case TextRun::Align::Center: return box.x + (box.width - static_cast<float>(width)) * 0.5f;
        case TextRun::Align::Right: return box.right() - static_cast<float>(width);
    }
    return box.x;
}

float TextY(const TextRun& run, const PixelRect& box, int height) {
    switch (run.verticalAlign) {
        case TextRun::VerticalAlign::Top: return box.y;
        case TextRun::VerticalAlign::Middle: return box.y + (box.height - static_cast<float>(height)) * 0.5f;
        case TextRun::VerticalAlign::Bottom: return box.bottom() - static_cast<float>(height);
    }
    return box.y;
}

// Where a line starts in the block of `blockWidth` that the run's alignment lines it up in.
int LineX(const TextRun& run, int blockWidth, int lineWidth) {
    // Whole-number division keeps each line on a whole pixel once the block itself has been
    // rounded: a line of 40 in a block of 101 starts at 30.
    switch (run.align) {
        case TextRun::Align::Left: return 0;
        case TextRun::Align::Center: return (blockWidth - lineWidth) / 2;
        case TextRun::Align::Right: return blockWidth - lineWidth;
    }
    return 0;
}

// A renderer that cannot be queried counts as not software, so it gets bucketed raster sizes and
// no snapping in DrawTexture.
bool IsSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

// A window's presenter keeps rasters between runs in the user's cache folder; a headless one
// (tests, scripted runs) only in a folder it is given, so its runs leave nothing behind.
std::unique_ptr<RasterDiskCache> MakeDiskCache(bool window) {
    const char* given = std::getenv("VESK_RASTER_CACHE");
    if (!window && !(given && *given)) return nullptr;
    const std::optional<std::filesystem::path> folder = RasterDiskCache::DefaultFolder();
    return folder ? std::make_unique<RasterDiskCache>(*folder, RasterDiskCache::kDefaultBound, RasterDiskCache::DefaultFolderOutlivesRun())
                  : nullptr;
}

}  // namespace

// The software renderer paints straight into the target surface, so the presenter takes ownership
// of both and the surface has to live as long as the renderer.
std::unique_ptr<SdlPresenter> SdlPresenter::Headless(int width, int height, int rasterThreads) {
    if (width <= 0 || height <= 0)
        throw std::invalid_argument("a headless drawing area needs a positive size, not " + std::to_string(width) + "x" +
                                    std::to_string(height));
    SurfacePtr target(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!target) throw SdlError("cannot make a " + std::to_string(width) + "x" + std::to_string(height) + " drawing surface");
    RendererPtr renderer(SDL_CreateSoftwareRenderer(target.get()));
    if (!renderer) throw SdlError("cannot make a software renderer");
    // Fetched before the call, because the order in which arguments are evaluated is not fixed:
    // get() beside std::move(renderer) could already return null.
    SDL_Renderer* raw = renderer.get();
    return std::unique_ptr<SdlPresenter>(new SdlPresenter(nullptr, std::move(target), std::move(renderer), raw, rasterThreads));
}

// The null surface and null owning handle leave the renderer in the window's ownership, so the
// window must outlive this presenter.
SdlPresenter::SdlPresenter(Window& window)
    : SdlPresenter(&window, nullptr, nullptr, window.renderer(), RasterPool::DefaultThreads()) {}

// Later members are built from earlier ones: the measurer from the fonts, the pool from the disk
// cache, the texture cache from both. C++ initialises members in the order the class declares
// them, not the order written here, so the declarations must keep that order. Destruction runs in
// reverse, which lets the pool join its workers while the disk cache still exists.
SdlPresenter::SdlPresenter(Window* window, SurfacePtr target, RendererPtr ownedRenderer, SDL_Renderer* renderer,
                           int rasterThreads)
    : m_window(window),
      m_target(std::move(target)),
      m_ownedRenderer(std::move(ownedRenderer)),
      m_renderer(renderer),
      m_fonts(std::make_unique<FontLibrary>()),
      m_measurer(std::make_unique<FontTextMeasurer>(*m_fonts)),
      m_exactSizes(IsSoftware(renderer)),
      m_disk(MakeDiskCache(window != nullptr)),
      m_pool(std::make_unique<RasterPool>(rasterThreads, m_disk.get())),
      m_textures(renderer, m_exactSizes ? TextureCache::Sizing::Exact : TextureCache::Sizing::Buckets, m_pool.get(),
                 m_disk.get()),
      m_texts(renderer, *m_fonts),
      m_pixelTextures(renderer),
      m_seenDeviceResets(window ? window->deviceResets() : 0) {
    // Opening a face now makes a broken font an error at start, not on the first text.
    m_fonts->Face(TextRun{}.fontSize, TextRun::Style::Normal);
    // Done last: if an earlier step throws, the destructor does not run, and the global pointer
    // would be left on a measurer that is gone.
    TextMeasurer::SetCurrent(m_measurer.get());
}

// The measurer dies with this object, so the global pointer to it must be cleared first.
SdlPresenter::~SdlPresenter() {
    // A later presenter may have put its own measurer in since.
    if (&TextMeasurer::Current() == m_measurer.get()) TextMeasurer::SetCurrent(nullptr);
}

// Asked of the renderer on each call, so the answer follows a resized output; nothing is
// remembered between frames.
int SdlPresenter::width() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(m_renderer, &w, &h);
    return w;
}

int SdlPresenter::height() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(m_renderer, &w, &h);
    return h;
}

bool SdlPresenter::vsync() const { return m_window && m_window->vsync(); }

void SdlPresenter::BeginFrame(const Color& clear) {
    if (m_window && m_window->deviceResets() != m_seenDeviceResets) {
        // A lost device takes every texture with it.
        m_seenDeviceResets = m_window->deviceResets();
        m_textures.Clear();
        m_texts.Clear();
        m_pixelTextures.Clear();
    }
    // Lines drawn with the font before (in the browser, its first screen's share) are drawn
    // again with the one that replaced it.
    if (m_fonts->FollowFinder()) m_texts.Clear();
    m_recording = m_window != nullptr;
    if (m_recording) m_current = FrameDescription{width(), height(), clear, {}};

    SDL_RenderSetClipRect(m_renderer, nullptr);
    const SDL_Color c = ToSdl(clear);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m_renderer, c.r, c.g, c.b, c.a);
    SDL_RenderClear(m_renderer);
}

void SdlPresenter::Record(DrawCommand command) { m_current.commands.push_back(std::move(command)); }

// Returns false when nothing could show. Callers test it last in their conditions, so the
// renderer's clip changes only for draws that passed the other tests. No clip at all switches
// clipping off, or the previous draw's rectangle would still apply.
bool SdlPresenter::UseClip(const Clip& clip) {
    if (!clip) {
        SDL_RenderSetClipRect(m_renderer, nullptr);
        return true;
    }
    if (clip->empty()) return false;
    const SDL_Rect r{clip->x, clip->y, clip->width, clip->height};
    SDL_RenderSetClipRect(m_renderer, &r);
    return true;
}

void SdlPresenter::DrawTexture(const std::shared_ptr<Texture>& texture, const PixelRect& source, const PixelRect& dest,
                               const Color& tint, const Clip& clip) {
    // Recorded before the tests below, so the replay makes the same calls and decides afresh what
    // to skip.
    if (m_recording) Record({QuadDraw{texture, source, dest}, tint, clip});
    if (!texture || source.empty() || dest.empty() || tint.a <= 0.0f || !UseClip(clip)) return;
    // The raster is chosen by the size the whole image would have at this scale, not by the part
    // drawn: a texture 200 wide, with 50 of it shown across 100, needs 400. The source width
    // divides here, so empty sources must have been turned away already.
    const float wholeWidth = static_cast<float>(texture->width()) * dest.width / source.width;
    const float wholeHeight = static_cast<float>(texture->height()) * dest.height / source.height;
    const TextureCache::Raster* raster = m_textures.Find(texture, wholeWidth, wholeHeight, m_frame);
    if (!raster) return;
    const SDL_Rect src = RasterRect(source, raster->scaleX, raster->scaleY);
    SDL_FRect dst{dest.x, dest.y, dest.width, dest.height};
    if (m_exactSizes) {
        // The raster was made for this size; snapping the last fraction of a pixel lets the
        // software renderer copy it instead of scaling it.
        dst.x = std::round(dst.x), dst.y = std::round(dst.y);
        // A destination 100.4 wide over a raster part of 100 becomes 100. A difference of more
        // than one pixel is a real change of size and is left to be scaled.
        if (std::abs(dst.w - static_cast<float>(src.w)) <= 1.0f) dst.w = static_cast<float>(src.w);
        if (std::abs(dst.h - static_cast<float>(src.h)) <= 1.0f) dst.h = static_cast<float>(src.h);
    }
    Tint(raster->texture, tint);
    // Blending is skipped only when neither the picture nor the tint lets anything through; a tint
    // that changes colour alone does not need it.
    SDL_SetTextureBlendMode(raster->texture, raster->opaque && tint.a >= 1.0f ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_RenderCopyF(m_renderer, raster->texture, &src, &dst);
}

// The whole size is worked out exactly as in DrawTexture. The two must stay alike, or the raster
// prepared would not be the one the draw looks up.
void SdlPresenter::Prepare(const std::shared_ptr<Texture>& texture, const PixelRect& source, const PixelRect& dest,
                           PrepareFor use) {
    if (!texture || source.empty() || dest.empty()) return;
    m_textures.Prepare(texture, static_cast<float>(texture->width()) * dest.width / source.width,
                       static_cast<float>(texture->height()) * dest.height / source.height, use);
}

void SdlPresenter::FillRect(const PixelRect& dest, const Color& color, const Clip& clip) {
    if (m_recording) Record({FillDraw{dest}, color, clip});
    if (dest.empty() || color.a <= 0.0f || !UseClip(clip)) return;
    const SDL_Color c = ToSdl(color);
    // The test is on the byte, not the float, so an alpha of 0.999, which rounds to 255, is filled
    // without blending.
    SDL_SetRenderDrawBlendMode(m_renderer, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(m_renderer, c.r, c.g, c.b, c.a);
    const SDL_FRect r{dest.x, dest.y, dest.width, dest.height};
    SDL_RenderFillRectF(m_renderer, &r);
}

void SdlPresenter::DrawMesh(const std::shared_ptr<Texture>& texture, std::span<const MeshVertex> vertices,
                            const Color& tint, const Clip& clip) {
    if (m_recording) Record({MeshDraw{texture, {vertices.begin(), vertices.end()}}, tint, clip});
    // Fewer than three corners make no triangle; this also guarantees the vertices[0] read below.
    if (vertices.size() < 3 || tint.a <= 0.0f || !UseClip(clip)) return;

    SDL_Texture* sdlTexture = nullptr;
    if (texture) {
        // The scale a vector image is rasterised at: the mesh's extent over the texture's.
        float minX = vertices[0].x, maxX = minX, minY = vertices[0].y, maxY = minY;
        float minU = vertices[0].u, maxU = minU, minV = vertices[0].v, maxV = minV;
        for (const MeshVertex& v : vertices) {
            minX = std::min(minX, v.x), maxX = std::max(maxX, v.x), minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
            minU = std::min(minU, v.u), maxU = std::max(maxU, v.u), minV = std::min(minV, v.v), maxV = std::max(maxV, v.v);
        }
        // The size the whole image would have at the mesh's scale.
        const float spanU = maxU - minU, spanV = maxV - minV;
        // Texture coordinates run from 0 to 1 over the image, so a mesh 300 pixels wide that spans
        // u from 0.25 to 0.75 asks for 600. A mesh with no span in u falls back to the texture's
        // own width, which avoids dividing by zero.
        const float wholeWidth = spanU > 0 ? (maxX - minX) / spanU : static_cast<float>(texture->width());
        const float wholeHeight = spanV > 0 ? (maxY - minY) / spanV : static_cast<float>(texture->height());
        const TextureCache::Raster* raster = m_textures.Find(texture, wholeWidth, wholeHeight, m_frame);
        if (!raster) return;
        sdlTexture = raster->texture;
        // The tint travels in the vertex colours here, so the modulation an earlier DrawTexture
        // may have left on this shared texture is set back to neutral.
        SDL_SetTextureColorMod(sdlTexture, 255, 255, 255);
        SDL_SetTextureAlphaMod(sdlTexture, 255);
        SDL_SetTextureBlendMode(sdlTexture, SDL_BLENDMODE_BLEND);
    }
    const SDL_Color c = ToSdl(tint);
    std::vector<SDL_Vertex> sdlVertices;
    // Corners left over after the last full triangle are dropped: 8 vertices draw as 6.
    const std::size_t whole = vertices.size() - vertices.size() % 3;
    sdlVertices.reserve(whole);
    for (std::size_t i = 0; i < whole; ++i)
        sdlVertices.push_back({{vertices[i].x, vertices[i].y}, c, {vertices[i].u, vertices[i].v}});
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(m_renderer, sdlTexture, sdlVertices.data(), static_cast<int>(sdlVertices.size()), nullptr, 0);
}

void SdlPresenter::DrawGeometry(const GeometryDraw& geometry, const Clip& clip) {
    if (m_recording) Record({geometry, Color::White(), clip});
    if (geometry.vertices.size() < 3 || !UseClip(clip)) return;
    static_assert(sizeof(ShadedVertex) == sizeof(SDL_Vertex) && offsetof(ShadedVertex, r) == offsetof(SDL_Vertex, color) &&
                      offsetof(ShadedVertex, u) == offsetof(SDL_Vertex, tex_coord),
                  "a shaded vertex is laid out as SDL's");
    SDL_Texture* texture = nullptr;
    bool opaque = true, tintVertices = false;
    if (const PixelTextureCache::Copy* copy = m_pixelTextures.Find(geometry.texture, geometry.tint, m_frame)) {
        texture = copy->texture;
        opaque = copy->opaque && geometry.tint.a == 255;
        tintVertices = !copy->tinted;
    }
    // Blending costs the software renderer dearly; opaque triangles are copied.
    const SDL_BlendMode mode = geometry.blend || !opaque ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE;
    if (texture) SDL_SetTextureBlendMode(texture, mode);
    SDL_SetRenderDrawBlendMode(m_renderer, mode);
    const std::size_t whole = geometry.vertices.size() - geometry.vertices.size() % 3;
    m_geometry.resize(whole);
    std::memcpy(m_geometry.data(), geometry.vertices.data(), whole * sizeof(SDL_Vertex));
    if (tintVertices) {
        // No room for another tinted copy of the texture: the corners carry the tint instead.
        const Color32 t = geometry.tint;
        const auto times = [](Uint8 v, std::uint8_t by) { return static_cast<Uint8>(unsigned{v} * by / 255); };
        for (SDL_Vertex& v : m_geometry)
            v.color = {times(v.color.r, t.r), times(v.color.g, t.g), times(v.color.b, t.b), times(v.color.a, t.a)};
    }
    // SDL's software renderer copies two triangles in a row that make an upright rectangle as
    // one rectangle, but it takes any two that share an edge and have a square corner for one,
    // and then loses the first. Such a pair is drawn in two calls, which SDL reads apart.
    std::size_t from = 0;
    for (const std::size_t at : MisreadPairs(m_geometry)) {
        SDL_RenderGeometry(m_renderer, texture, m_geometry.data() + from, static_cast<int>(at - from), nullptr, 0);
        from = at;
    }
    SDL_RenderGeometry(m_renderer, texture, m_geometry.data() + from, static_cast<int>(whole - from), nullptr, 0);
}

void SdlPresenter::DrawText(const TextRun& run, const PixelRect& box, const Color& tint, const Clip& clip) {
    if (m_recording) Record({TextDraw{run, box}, tint, clip});
    if (run.text.empty() || tint.a <= 0.0f || !UseClip(clip)) return;
    const TextLayout* layout = m_texts.Layout(run, m_frame);
    if (!layout || layout->lines.empty()) return;
    // Whole pixels keep the glyphs as crisp as they were rendered.
    const float x = std::round(TextX(run, box, layout->width));
    const float y = std::round(TextY(run, box, layout->height));
    // Only the lines that reach into what can be seen (the drawing area, within the clip) are
    // rendered and drawn: a long text in a scroll view costs the lines in its window.
    float top = 0.0f, bottom = static_cast<float>(height());
    // The clip can only narrow the visible range, never widen it past the drawing area.
    if (clip) {
        top = std::max(top, static_cast<float>(clip->y));
        bottom = std::min(bottom, static_cast<float>(clip->y + clip->height));
    }
    const auto count = static_cast<int>(layout->lines.size());
    // Kept at one or more because it divides below; the lines themselves are still placed by the
    // layout's own lineStep.
    const int step = std::max(1, layout->lineStep);
    // What remains of the height after the steps between lines is the height of one line: 20 lines
    // with a step of 18 in a block of 370 leave 28.
    const int lineHeight = std::max(1, layout->height - (count - 1) * layout->lineStep);
    const int first = std::clamp(static_cast<int>(std::floor((top - y - static_cast<float>(lineHeight)) / step)) + 1, 0, count);
    const int last = std::clamp(static_cast<int>(std::ceil((bottom - y) / step)), 0, count);
    for (int i = first; i < last; ++i) {
        const TextLine& line = layout->lines[static_cast<std::size_t>(i)];
        const TextCache::Line* raster = m_texts.Raster(run, line, m_frame);
        // A line without a texture is passed over but keeps its place, as positions come from the
        // index.
        if (!raster || !raster->texture) continue;
        const SDL_FRect dst{x + static_cast<float>(LineX(run, layout->width, line.width)),
                            y + static_cast<float>(i * layout->lineStep), static_cast<float>(raster->width),
                            static_cast<float>(raster->height)};
        Tint(raster->texture, tint);
        SDL_RenderCopyF(m_renderer, raster->texture, nullptr, &dst);
    }
}

void SdlPresenter::EndFrame() {
    SDL_RenderPresent(m_renderer);
    // Comes after the present, because it lets workers start the jobs held back while this frame
    // had urgent pictures to wait for.
    m_pool->FrameShown();
    if (m_recording) m_last = std::move(m_current);
    m_recording = false;
    // The sweeps get the number this frame's lookups used, so the counter may rise only after
    // them.
    m_textures.Sweep(m_frame);
    m_texts.Sweep(m_frame);
    m_pixelTextures.Sweep(m_frame);
    ++m_frame;
}

bool SdlPresenter::TakeContentLost() { return m_window && m_window->TakeContentLost(); }

// For a window this must be called between frames: BeginFrame starts m_current again, which would
// discard a frame still being recorded.
PixelImage SdlPresenter::ReadPixels() {
    // After a present the back buffer's contents cannot be relied on, so a window's frame is
    // redrawn. A headless presenter still has its pixels in the target surface.
    if (m_window) {
        // Draw the last frame again into the back buffer, without showing it.
        const FrameDescription last = m_last;
        BeginFrame(last.clear);
        for (const DrawCommand& c : last.commands) Draw(c);
        // EndFrame normally switches recording off, but it would also present the replay, so it is
        // done by hand. m_last is left as it was, and a second read works the same.
        m_recording = false;
    }
    SDL_RenderSetClipRect(m_renderer, nullptr);
    PixelImage image;
    image.width = width();
    image.height = height();
    // Four bytes per pixel in tightly packed rows. The casts come before the multiplication so
    // that a large area does not overflow int.
    image.rgba.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4);
    if (SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), image.width * 4) != 0)
        throw SdlError("cannot read back the frame's pixels");
    return image;
}

void SdlPresenter::SaveScreenshot(const std::filesystem::path& file) {
    PixelImage image = ReadPixels();
    // The surface borrows the image's bytes without copying them, so the image is declared first
    // and thereby outlives it.
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormatFrom(image.rgba.data(), image.width, image.height, 32, image.width * 4,
                                                          SDL_PIXELFORMAT_RGBA32));
    if (!surface) throw SdlError("cannot hold the screenshot \"" + file.string() + "\"");
    if (IMG_SavePNG(surface.get(), file.c_str()) != 0) throw SdlError("cannot write the screenshot \"" + file.string() + "\"");
}

}  // namespace engine
