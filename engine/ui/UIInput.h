#pragma once
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"

namespace engine {

class Button;
class Graphic;
class Scrollbar;
class ScrollRect;
class TapArea;

// Pointer input for the UI. The window (mouse and touch alike) or the script runner posts
// events; they are handled in order in the next frame's BeginFrame. Positions are pixels,
// y-down, origin top-left.
//
// A press goes to the topmost graphic under the pointer (see Raycast). It clicks a button
// when the press and the release both land on graphics whose nearest enclosing Button is the
// same one, and that button is interactable when released. A topmost graphic with no button
// takes the press all the same: nothing below gets it. A press on a scroll bar drags the bar;
// a press inside a ScrollRect becomes a drag of it once the pointer has moved kDragThreshold
// pixels, which cancels the click. A press and a release that a TapArea takes (no button
// under either) tap it. A wheel turn scrolls the ScrollRect under the pointer. After the
// frame's pointer events, a confirm key taps the TapArea on top (see TapArea), and a "back"
// key press goes to the view on top (see BackKey).
class UIInput : public FrameSystem {
public:
    static constexpr float kDragThreshold = 10.0f;

    void PointerDown(glm::vec2 screenPx);
    void PointerMove(glm::vec2 screenPx);
    void PointerUp(glm::vec2 screenPx);
    // delta.y > 0: a turn away from the user (scrolls up); at the last pointer position.
    void Wheel(glm::vec2 delta);
    // A press and a release at one point.
    void Click(glm::vec2 screenPx);

    void BeginFrame() override;

    // The current engine's pointer input, if it runs one.
    static UIInput* Current();

    // The raycastTarget graphics under a point, topmost first: active and enabled ones inside
    // all their masks whose canvas groups block ray casts (however faded they are).
    static std::vector<Graphic*> Raycast(glm::vec2 screenPx);
    static Graphic* GraphicAt(glm::vec2 screenPx);
    // The nearest Button enclosing the topmost graphic at a point, if active and enabled.
    static Button* ButtonAt(glm::vec2 screenPx);
    static ScrollRect* ScrollRectAt(glm::vec2 screenPx);

    bool pointerDown() const { return m_down; }
    glm::vec2 pointerPosition() const { return m_pointer; }
    // What the pointer is over (the last move) and what the current press went to.
    // Defined where Button is a whole type, so this header stands on its own.
    Button* hoveredButton() const;
    Button* pressedButton() const;

private:
    enum class Kind { Down, Move, Up, Wheel };
    struct Event {
        Kind kind;
        glm::vec2 pos;
    };

    void HandleDown(glm::vec2 p);
    void HandleMove(glm::vec2 p);
    void HandleUp(glm::vec2 p);
    void HandleWheel(glm::vec2 delta);
    // Moves the hover and hold marks from the buttons that had them onto these.
    void SetButtonState(Button* hovered, Button* pressed);

    std::vector<Event> m_queue;
    glm::vec2 m_pointer{-1.0f};
    glm::vec2 m_pressAt{0.0f};
    bool m_down = false;
    Ref<Button> m_hovered;
    Ref<Button> m_pressed;
    Ref<Scrollbar> m_barDrag;
    Ref<ScrollRect> m_scrollCandidate;
    Ref<TapArea> m_tapCandidate;
    bool m_dragging = false;
};

}  // namespace engine
