#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <tuple>

#include "engine/core/Engine.h"
#include "engine/view/DrawCommand.h"

namespace engine {

class Presenter;

// Draws the loaded scenes each frame: the 3-D view of every live camera (see WorldRenderer),
// then every live graphic of the UI in its draw order (see UIDrawList), over the main camera's
// background colour (black without a camera). It first describes the frame as a list of draw
// commands, which is cheap, and presents only when that differs from the last frame presented
// or the presenter lost what it showed: an idle window costs next to nothing. The program's loop registers it with Engine::AddSystem, and, since
// an unchanged frame returns at once even under vsync, sleeps out the frame itself whenever
// frameChanged() is false.
//
// When objects were created since the last frame (a scene loaded, a template instantiated), it
// first asks the presenter to prepare every picture the loaded scenes may show, inactive objects
// included: the shown ones first, so the workers help with the frame about to be drawn, then the
// hidden ones, so the screen a later click shows finds them ready. Sprites asked for with
// Image::Prepare are prepared the same way at their image's place.
//
// Once the screen has stood unchanged for kStillBeforeNextScreens after a scene load (or a new
// drawing size), it stages the screens of scenes not loaded yet (see NextScreens) and asks for
// their pictures last of all, into the disk cache only: time the player spends looking at this
// screen goes into the next one's pictures, and neither this screen's frames nor its memory pay
// for them.
class CanvasRenderer final : public FrameSystem {
public:
    // The presenter must outlive the renderer.
    explicit CanvasRenderer(Presenter& presenter);

    void Draw() override;

    // The frame the loaded scenes show now, at the presenter's size.
    FrameDescription Describe() const;

    // Whether the last Draw presented a new frame.
    bool frameChanged() const { return m_changed; }
    std::size_t framesPresented() const { return m_presented; }
    const FrameDescription& lastFrame() const { return m_last; }
    // The presenter was given another frame: the next Draw presents whatever it shows.
    void Forget() { m_hasLast = false; }

    // Seconds of the clock (unscaled).
    static constexpr double kStillBeforeNextScreens = 0.5;

private:
    void PrepareAhead(const FrameDescription& frame);
    void PrepareNextScreens(const FrameDescription& frame);

    Presenter& m_presenter;
    std::uint64_t m_preparedAt = 0;
    FrameDescription m_last;
    bool m_hasLast = false;
    bool m_changed = false;
    std::size_t m_presented = 0;
    double m_stillSince = 0;
    std::uint64_t m_stillLoad = 0;  // the scene load the screen has stood still since
    // The scene load and drawing size the next screens were last staged for.
    std::optional<std::tuple<std::uint64_t, int, int>> m_nextStagedFor;
};

}  // namespace engine
