/*
 * Turns the loaded scenes into a list of draw commands and passes it to the presenter when it
 * differs from the last one shown. Draw runs the steps in a fixed order: describe the frame, ask
 * for pictures it or hidden images need, decide whether anything changed, use a long enough still
 * spell to stage further screens, then present. The 3-D view, the UI and the letterbox bars share
 * one command list, where later entries lie over earlier ones. One mapping from device to drawing
 * pixels serves both the drawn commands and the prepared ones, so pictures are prepared at the
 * size they will be drawn.
 */
#include "engine/render/CanvasRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/platform/Platform.h"
#include "engine/render/3d/WorldRenderer.h"
#include "engine/render/GraphicCommands.h"
#include "engine/render/NextScreens.h"
#include "engine/render/Presenter.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIDrawList.h"
#include "engine/view/Camera.h"

namespace engine {

namespace {

// The UI places graphics on engine::Platform's screen, the view, which lies somewhere on the
// device's screen; the window keeps the device's screen equal to the drawing area, but a
// headless run may draw at another size.
GraphicCommands::Mapping ToPixels(const FrameDescription& frame) {
    GraphicCommands::Mapping toPixels;
    // Guards the divisions below; without a device size the mapping keeps its defaults. With a
    // frame 960 wide on a device 1920 wide, x is 0.5, and a view starting at device pixel 200 gets
    // offsetX 100.
    if (Platform::deviceWidth() > 0 && Platform::deviceHeight() > 0) {
        toPixels.x = static_cast<float>(frame.width) / static_cast<float>(Platform::deviceWidth());
        toPixels.y = static_cast<float>(frame.height) / static_cast<float>(Platform::deviceHeight());
        const Platform::PixelArea view = Platform::viewArea();
        toPixels.offsetX = static_cast<float>(view.x) * toPixels.x;
        toPixels.offsetY = static_cast<float>(view.y) * toPixels.y;
    }
    return toPixels;
}

// A letterboxed view: the bars above and below it, over anything that reaches past the view's
// edges (pictures that cover more than the view), so it shows whole and alone.
void AddBars(const FrameDescription& frame, GraphicCommands::Mapping toPixels, std::vector<DrawCommand>& out) {
    if (!Platform::letterboxedForLandscape()) return;
    const float top = toPixels.offsetY;
    const float bottom = top + static_cast<float>(Platform::viewArea().height) * toPixels.y;
    GraphicCommands::ForBars({0, 0, static_cast<float>(frame.width), static_cast<float>(frame.height)}, top, bottom,
                             frame.clear, out);
}

}  // namespace

CanvasRenderer::CanvasRenderer(Presenter& presenter) : m_presenter(presenter) {}

FrameDescription CanvasRenderer::Describe() const {
    FrameDescription frame;
    frame.width = m_presenter.width();
    frame.height = m_presenter.height();
    if (const Camera* camera = Camera::main()) frame.clear = camera->backgroundColor();
    WorldRenderer::Describe(frame.width, frame.height, frame.commands);

    const GraphicCommands::Mapping toPixels = ToPixels(frame);
    for (const UIDrawItem& item : UIDrawList::Build()) {
        // A fully transparent item adds no commands, so a change to it alone does not make the
        // frame differ.
        if (item.color.a <= 0.0f) continue;
        if (const auto* image = dynamic_cast<const Image*>(item.graphic)) {
            GraphicCommands::ForImage(*image, item, toPixels, frame.commands);
        } else if (const auto* text = dynamic_cast<const Text*>(item.graphic)) {
            GraphicCommands::ForText(*text, item, toPixels, frame.commands);
        }
    }
    // Must come last, since the bars have to cover UI and 3-D commands that reach past the view.
    AddBars(frame, toPixels, frame.commands);
    return frame;
}

void CanvasRenderer::PrepareAhead(const FrameDescription& frame) {
    // Compares a running count of creations with the one seen at the last preparation, so a frame
    // without new objects or requests skips the walk over hidden items.
    const bool created = GameObject::creations() != m_preparedAt;
    std::vector<Image::Preparation> asked = Image::TakePreparations();
    if (!created && asked.empty()) return;
    m_preparedAt = GameObject::creations();
    const auto prepare = [&](const std::vector<DrawCommand>& commands, PrepareFor use) {
        for (const DrawCommand& c : commands)
            if (const auto* quad = std::get_if<QuadDraw>(&c.shape))
                if (quad->texture) m_presenter.Prepare(quad->texture, quad->source, quad->dest, use);
    };
    if (created) prepare(frame.commands, PrepareFor::ThisFrame);
    const GraphicCommands::Mapping toPixels = ToPixels(frame);
    std::vector<DrawCommand> hidden;
    for (const UIDrawItem& item : UIDrawList::BuildWithHidden()) {
        auto* image = dynamic_cast<Image*>(item.graphic);
        if (!image) continue;
        if (created) GraphicCommands::ForImage(*image, item, toPixels, hidden);
        for (Image::Preparation& p : asked) {
            if (p.image.get() != image) continue;
            // Placed as the image would place it, with the sprite it is about to get.
            std::shared_ptr<Sprite> shown = image->sprite();
            // The image is a live object, borrowed only to work out the commands: its own sprite,
            // held in `shown`, goes back before anything else reads it.
            image->SetSprite(p.sprite);
            GraphicCommands::ForImage(*image, item, toPixels, hidden);
            image->SetSprite(std::move(shown));
        }
    }
    prepare(hidden, PrepareFor::LaterScreen);
}

void CanvasRenderer::PrepareNextScreens(const FrameDescription& frame) {
    Engine& engine = Engine::Current();
    const double now = engine.clock().unscaledTime;
    const std::uint64_t load = engine.scenesLoaded();
    // A changed frame or a new scene load restarts the wait, even if the load left the picture the
    // same.
    if (m_changed || load != m_stillLoad) {
        m_stillSince = now;
        m_stillLoad = load;
        return;
    }
    const std::tuple<std::uint64_t, int, int> stage{load, frame.width, frame.height};
    // Each pairing of load and size is staged once; a still screen does not repeat the work every
    // frame.
    if (m_nextStagedFor == stage || now - m_stillSince < kStillBeforeNextScreens) return;
    m_nextStagedFor = stage;
    const GraphicCommands::Mapping toPixels = ToPixels(frame);
    for (const DrawCommand& c : NextScreens::Stage()) {
        const auto* quad = std::get_if<QuadDraw>(&c.shape);
        if (!quad || !quad->texture) continue;
        const PixelRect& d = quad->dest;
        const PixelRect dest{d.x * toPixels.x, d.y * toPixels.y, d.width * toPixels.x, d.height * toPixels.y};
        m_presenter.Prepare(quad->texture, quad->source, dest, PrepareFor::AnotherScene);
    }
}

void CanvasRenderer::Draw() {
    FrameDescription frame = Describe();
    PrepareAhead(frame);
    // Asked every frame, so a loss is noticed (and cleared) whether or not the frame changed.
    const bool lost = m_presenter.TakeContentLost();
    // The first frame, a loss or a call to Forget forces a present without comparing frames.
    // PrepareNextScreens reads this flag, so it has to be set first.
    m_changed = lost || !m_hasLast || frame != m_last;
    PrepareNextScreens(frame);
    if (!m_changed) return;
    m_presenter.Present(frame);
    // Moved only after Present has used the frame; an unchanged frame returns earlier and leaves
    // m_last as it was.
    m_last = std::move(frame);
    m_hasLast = true;
    ++m_presented;
}

}  // namespace engine
