/*
 * Records draw calls as data instead of drawing them. BeginFrame opens a frame description with
 * the current size and clear colour, the draw methods turn their arguments into commands that
 * Record appends in call order, and EndFrame makes the result the last frame. Calls out of that
 * order throw std::logic_error, as do requests for pixels.
 */
#include "engine/render/null/NullPresenter.h"

#include <stdexcept>
#include <string>

namespace engine {
namespace {

void CheckSize(int width, int height) {
    if (width > 0 && height > 0) return;
    throw std::invalid_argument("a drawing area needs a positive size, not " + std::to_string(width) + "x" +
                                std::to_string(height));
}

}  // namespace

NullPresenter::NullPresenter(int width, int height) : m_width(width), m_height(height) { CheckSize(width, height); }

void NullPresenter::Resize(int width, int height) {
    // Checked before anything is assigned, so a refused size leaves the old one in place.
    CheckSize(width, height);
    m_width = width;
    m_height = height;
}

void NullPresenter::BeginFrame(const Color& clear) {
    if (m_inFrame) throw std::logic_error("BeginFrame was called while a frame was being drawn");
    m_inFrame = true;
    // The size is copied into the frame here, so a Resize during a frame shows from the next one
    // on.
    m_current = FrameDescription{m_width, m_height, clear, {}};
}

void NullPresenter::DrawTexture(const std::shared_ptr<Texture>& texture, const PixelRect& source, const PixelRect& dest,
                                const Color& tint, const Clip& clip) {
    Record({QuadDraw{texture, source, dest}, tint, clip});
}

void NullPresenter::FillRect(const PixelRect& dest, const Color& color, const Clip& clip) {
    Record({FillDraw{dest}, color, clip});
}

void NullPresenter::DrawMesh(const std::shared_ptr<Texture>& texture, std::span<const MeshVertex> vertices,
                             const Color& tint, const Clip& clip) {
    // The span only views the caller's vertices; the command takes its own copy, so it stays valid
    // after the call.
    Record({MeshDraw{texture, {vertices.begin(), vertices.end()}}, tint, clip});
}

void NullPresenter::DrawText(const TextRun& run, const PixelRect& box, const Color& tint, const Clip& clip) {
    Record({TextDraw{run, box}, tint, clip});
}

void NullPresenter::DrawGeometry(const GeometryDraw& geometry, const Clip& clip) {
    // Geometry comes without a tint argument, so white fills the command's place for one.
    Record({geometry, Color::White(), clip});
}

// The single way into the frame's command list, which puts the check for an open frame in one
// place for all the draw methods.
void NullPresenter::Record(DrawCommand command) {
    if (!m_inFrame) throw std::logic_error("a draw call came outside BeginFrame and EndFrame");
    m_current.commands.push_back(std::move(command));
}

void NullPresenter::EndFrame() {
    if (!m_inFrame) throw std::logic_error("EndFrame was called with no frame begun");
    m_inFrame = false;
    m_last = std::move(m_current);
    // A moved-from description has unspecified contents, so it is reset explicitly.
    m_current = {};
    ++m_presented;
}

bool NullPresenter::TakeContentLost() {
    // Reading clears the flag, so one loss is reported once.
    const bool lost = m_contentLost;
    m_contentLost = false;
    return lost;
}

PixelImage NullPresenter::ReadPixels() {
    throw std::logic_error("the null presenter draws no pixels to read back; use a headless SdlPresenter");
}

void NullPresenter::SaveScreenshot(const std::filesystem::path& file) {
    throw std::logic_error("the null presenter draws no pixels for the screenshot \"" + file.string() +
                           "\"; use a headless SdlPresenter");
}

}  // namespace engine
