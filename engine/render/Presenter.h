#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <span>

#include "engine/core/Color.h"
#include "engine/render/PixelImage.h"
#include "engine/view/DrawCommand.h"
#include "engine/view/PixelRect.h"
#include "engine/view/TextRun.h"

namespace engine {

class Texture;

// How soon a picture made ready ahead will be drawn, which orders the work of making it.
enum class PrepareFor {
    LaterScreen,   // a screen of the loaded scenes not shown yet
    ThisFrame,     // the frame being drawn shows it: it goes before all else
    AnotherScene,  // a screen of a scene not loaded yet: made into the disk cache only, after all else
};

// Where frames are drawn: a window, an offscreen image, or a recorder for tests. All positions
// are pixels of the drawing area, y growing downwards. A frame is BeginFrame, draw calls, then
// EndFrame, which shows it.
class Presenter {
public:
    using Clip = std::optional<ClipRect>;

    virtual ~Presenter() = default;

    // The size of the drawing area in pixels (a high-DPI window has more pixels than points).
    virtual int width() const = 0;
    virtual int height() const = 0;

    virtual void BeginFrame(const Color& clear) = 0;
    // `source` is in the texture's own pixels (its header size), as a sprite's rect is.
    virtual void DrawTexture(const std::shared_ptr<Texture>& texture, const PixelRect& source, const PixelRect& dest,
                             const Color& tint, const Clip& clip) = 0;
    // Makes ready, without drawing, what drawing the texture so would need (a picture of a
    // screen not shown yet); a presenter that keeps nothing ahead does nothing.
    virtual void Prepare(const std::shared_ptr<Texture>& /*texture*/, const PixelRect& /*source*/,
                         const PixelRect& /*dest*/, PrepareFor /*use*/ = PrepareFor::LaterScreen) {}
    virtual void FillRect(const PixelRect& dest, const Color& color, const Clip& clip) = 0;
    // Triangles; `texture` may be null for plain colour.
    virtual void DrawMesh(const std::shared_ptr<Texture>& texture, std::span<const MeshVertex> vertices, const Color& tint,
                          const Clip& clip) = 0;
    virtual void DrawText(const TextRun& run, const PixelRect& box, const Color& tint, const Clip& clip) = 0;
    // The 3-D view's triangles, coloured per vertex.
    virtual void DrawGeometry(const GeometryDraw& geometry, const Clip& clip) = 0;
    virtual void EndFrame() = 0;

    // Draws a whole frame from its description.
    void Present(const FrameDescription& frame);
    void Draw(const DrawCommand& command);

    // True when what the screen shows was lost (a window uncovered or resized, render targets
    // reset), so the next frame must be drawn even if it equals the last one. Reading clears it.
    virtual bool TakeContentLost() { return false; }

    // The pixels of the last frame shown. Throws std::logic_error when this presenter keeps no
    // pixels, std::runtime_error when reading them fails.
    virtual PixelImage ReadPixels() = 0;
    // Writes the last frame shown as a PNG file. Throws std::runtime_error naming the file when
    // it cannot be written.
    virtual void SaveScreenshot(const std::filesystem::path& file) = 0;
};

}  // namespace engine
