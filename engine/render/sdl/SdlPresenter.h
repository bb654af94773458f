#pragma once
#include <memory>
#include <vector>

#include "engine/render/Presenter.h"
#include "engine/render/sdl/PixelTextureCache.h"
#include "engine/render/sdl/RasterDiskCache.h"
#include "engine/render/sdl/RasterPool.h"
#include "engine/render/sdl/TextCache.h"
#include "engine/render/sdl/TextureCache.h"
#include "engine/sdl/SdlHandles.h"

namespace engine {

class FontLibrary;
class FontTextMeasurer;
class Window;

// Draws through SDL_Renderer: into a window (hardware or software, as the window chose), or
// headless into an offscreen surface with SDL's software renderer, which needs no video device
// at all. Images are decoded when prepared (on a worker pool, see RasterPool) or on first draw,
// and kept per texture asset; a window's presenter also keeps them on disk between runs
// (RasterDiskCache; a headless one only when VESK_RASTER_CACHE names a folder); texts are rendered with
// the system's Chinese font and kept while in use. While it lives, its font measures the UI's
// texts (it installs itself as TextMeasurer::Current()).
class SdlPresenter final : public Presenter {
public:
    // Throws std::invalid_argument for a non-positive size, std::runtime_error when SDL or the
    // font cannot start.
    // `rasterThreads` workers make prepared pictures ahead (0: none, every picture is made
    // when first drawn).
    static std::unique_ptr<SdlPresenter> Headless(int width, int height, int rasterThreads = RasterPool::DefaultThreads());
    // Draws into the window, which must outlive the presenter. Throws std::runtime_error when
    // the font cannot start.
    explicit SdlPresenter(Window& window);
    ~SdlPresenter() override;

    int width() const override;
    int height() const override;
    // Whether showing a frame waits for the display; if not, the program's loop paces itself.
    bool vsync() const;
    FontLibrary& fonts() { return *m_fonts; }

    void BeginFrame(const Color& clear) override;
    void DrawTexture(const std::shared_ptr<Texture>& texture, const PixelRect& source, const PixelRect& dest,
                     const Color& tint, const Clip& clip) override;
    void Prepare(const std::shared_ptr<Texture>& texture, const PixelRect& source, const PixelRect& dest,
                 PrepareFor use = PrepareFor::LaterScreen) override;
    void FillRect(const PixelRect& dest, const Color& color, const Clip& clip) override;
    void DrawMesh(const std::shared_ptr<Texture>& texture, std::span<const MeshVertex> vertices, const Color& tint,
                  const Clip& clip) override;
    void DrawText(const TextRun& run, const PixelRect& box, const Color& tint, const Clip& clip) override;
    void DrawGeometry(const GeometryDraw& geometry, const Clip& clip) override;
    void EndFrame() override;

    bool TakeContentLost() override;
    PixelImage ReadPixels() override;
    void SaveScreenshot(const std::filesystem::path& file) override;

    const TextureCache& textures() const { return m_textures; }
    RasterPool& rasterPool() { return *m_pool; }
    const TextCache& texts() const { return m_texts; }

private:
    SdlPresenter(Window* window, SurfacePtr target, RendererPtr ownedRenderer, SDL_Renderer* renderer, int rasterThreads);

    // False when the clip leaves nothing to draw.
    bool UseClip(const Clip& clip);
    void Record(DrawCommand command);

    Window* m_window;
    SurfacePtr m_target;
    RendererPtr m_ownedRenderer;
    SDL_Renderer* m_renderer;
    std::unique_ptr<FontLibrary> m_fonts;
    std::unique_ptr<FontTextMeasurer> m_measurer;
    bool m_exactSizes;
    std::unique_ptr<RasterDiskCache> m_disk;
    std::unique_ptr<RasterPool> m_pool;
    TextureCache m_textures;
    TextCache m_texts;
    PixelTextureCache m_pixelTextures;
    std::vector<SDL_Vertex> m_geometry;  // kept between draws, so big meshes allocate once
    long long m_frame = 0;
    int m_seenDeviceResets = 0;

    // A window's back buffer is gone once shown, so its last frame is kept as a description
    // and drawn again to be read back.
    bool m_recording = false;
    FrameDescription m_current;
    FrameDescription m_last;
};

}  // namespace engine
