#pragma once
#include <cstddef>

#include "engine/render/Presenter.h"

namespace engine {

// Draws nothing and records every frame's calls, for tests of what would be drawn.
class NullPresenter final : public Presenter {
public:
    // Throws std::invalid_argument naming both values unless both are positive.
    NullPresenter(int width = 1280, int height = 720);

    int width() const override { return m_width; }
    int height() const override { return m_height; }
    // Throws std::invalid_argument naming both values unless both are positive.
    void Resize(int width, int height);

    void BeginFrame(const Color& clear) override;
    void DrawTexture(const std::shared_ptr<Texture>& texture, const PixelRect& source, const PixelRect& dest,
                     const Color& tint, const Clip& clip) override;
    void FillRect(const PixelRect& dest, const Color& color, const Clip& clip) override;
    void DrawMesh(const std::shared_ptr<Texture>& texture, std::span<const MeshVertex> vertices, const Color& tint,
                  const Clip& clip) override;
    void DrawText(const TextRun& run, const PixelRect& box, const Color& tint, const Clip& clip) override;
    void DrawGeometry(const GeometryDraw& geometry, const Clip& clip) override;
    void EndFrame() override;

    // Makes the next TakeContentLost report true, as an uncovered window would.
    void LoseContent() { m_contentLost = true; }
    bool TakeContentLost() override;

    PixelImage ReadPixels() override;
    void SaveScreenshot(const std::filesystem::path& file) override;

    // The last frame ended, and how many have ended.
    const FrameDescription& lastFrame() const { return m_last; }
    std::size_t framesPresented() const { return m_presented; }

private:
    void Record(DrawCommand command);

    int m_width;
    int m_height;
    bool m_inFrame = false;
    bool m_contentLost = false;
    FrameDescription m_current;
    FrameDescription m_last;
    std::size_t m_presented = 0;
};

}  // namespace engine
