/*
 * Turns queued pointer events into button clicks, scroll drags and taps. The posting calls only
 * append to m_queue; BeginFrame hands the events to their handlers in order, then looks at the
 * back and confirm keys. HandleDown picks who may take the press, HandleMove may turn it into a
 * drag, and HandleUp settles the result and runs the callbacks last. Hit tests read a freshly
 * built draw list, so what one event changes counts for the next.
 */
#include "engine/ui/UIInput.h"

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/ui/BackKey.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/NearestLive.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/TapArea.h"
#include "engine/ui/UIDrawList.h"

namespace engine {
namespace {

// Only the topmost graphic is asked: when it has no live T, the result is null even if a graphic
// further down has one.
template <class T>
T* NearestLiveAt(glm::vec2 screenPx) {
    const Graphic* top = UIInput::GraphicAt(screenPx);
    return top ? NearestLive<T>(top->gameObject()) : nullptr;
}

}  // namespace

void UIInput::PointerDown(glm::vec2 screenPx) { m_queue.push_back({Kind::Down, screenPx}); }
void UIInput::PointerMove(glm::vec2 screenPx) { m_queue.push_back({Kind::Move, screenPx}); }
void UIInput::PointerUp(glm::vec2 screenPx) { m_queue.push_back({Kind::Up, screenPx}); }
void UIInput::Wheel(glm::vec2 delta) { m_queue.push_back({Kind::Wheel, delta}); }

void UIInput::Click(glm::vec2 screenPx) {
    PointerDown(screenPx);
    PointerUp(screenPx);
}

UIInput* UIInput::Current() {
    for (FrameSystem* s : Engine::Current().systems())
        if (auto* input = dynamic_cast<UIInput*>(s)) return input;
    return nullptr;
}

Button* UIInput::hoveredButton() const { return m_hovered.get(); }
Button* UIInput::pressedButton() const { return m_pressed.get(); }

void UIInput::BeginFrame() {
    // Events that handlers post while these run wait for the next frame.
    const std::vector<Event> events = std::move(m_queue);
    // A moved-from vector is valid but not guaranteed to be empty.
    m_queue.clear();
    for (const Event& e : events) {
        switch (e.kind) {
            case Kind::Down: HandleDown(e.pos); break;
            case Kind::Move: HandleMove(e.pos); break;
            case Kind::Up: HandleUp(e.pos); break;
            case Kind::Wheel: HandleWheel(e.pos); break;
        }
    }
    if (Input::GetBackDown())
        if (BackKey* view = BackKey::Topmost()) view->Take();
    if (Input::GetKeyDown("Space") || Input::GetKeyDown("Return") || Input::GetKeyDown("Keypad Enter"))
        if (TapArea* area = TapArea::ForKey()) area->onTap().Invoke();
}

std::vector<Graphic*> UIInput::Raycast(glm::vec2 screenPx) {
    const std::vector<UIDrawItem> items = UIDrawList::Build();
    std::vector<Graphic*> hits;
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        Graphic* g = it->graphic;
        if (!g->raycastTarget()) continue;
        if (it->clip && !it->clip->Contains(screenPx)) continue;
        if (!g->HitTest(screenPx)) continue;
        if (!CanvasGroup::EffectiveBlocksRaycasts(g->gameObject())) continue;
        hits.push_back(g);
    }
    return hits;
}

Graphic* UIInput::GraphicAt(glm::vec2 screenPx) {
    const std::vector<Graphic*> hits = Raycast(screenPx);
    return hits.empty() ? nullptr : hits.front();
}

Button* UIInput::ButtonAt(glm::vec2 screenPx) { return NearestLiveAt<Button>(screenPx); }
ScrollRect* UIInput::ScrollRectAt(glm::vec2 screenPx) { return NearestLiveAt<ScrollRect>(screenPx); }

// Drops whatever an earlier press left behind before looking for new takers, so a press without a
// release in between starts afresh.
void UIInput::HandleDown(glm::vec2 p) {
    m_pointer = p;
    m_pressAt = p;
    m_down = true;
    m_dragging = false;
    m_barDrag = nullptr;
    m_scrollCandidate = nullptr;
    m_tapCandidate = nullptr;

    const Graphic* top = GraphicAt(p);
    if (!top) {
        SetButtonState(nullptr, nullptr);
        return;
    }
    const GameObject& go = top->gameObject();
    if (Scrollbar* bar = NearestLive<Scrollbar>(go)) {
        // A bar answers at once: there is no click to tell apart from a drag.
        if (bar->IsInteractable()) {
            m_barDrag = bar;
            bar->BeginDrag(p);
        }
        SetButtonState(nullptr, nullptr);
        return;
    }
    // The scroll area is kept beside the button or tap area, because only later movement tells a
    // drag from a click.
    m_scrollCandidate = NearestLive<ScrollRect>(go);
    m_tapCandidate = TapArea::Under(top);
    Button* button = NearestLive<Button>(go);
    SetButtonState(button, button);
}

void UIInput::HandleMove(glm::vec2 p) {
    m_pointer = p;
    if (m_down) {
        if (Scrollbar* bar = m_barDrag.get()) bar->Drag(p);
        if (ScrollRect* scroll = m_scrollCandidate.get()) {
            // Pressed at (100, 100) and moved to (106, 108), the distance is exactly 10, which
            // starts the drag. Without a scroll candidate no drag starts, so a press may wander
            // off its button and still click if released on it.
            if (!m_dragging && glm::distance(p, m_pressAt) >= kDragThreshold) {
                // From here on it is a drag: the press will not click.
                m_dragging = true;
                m_pressed = nullptr;
                scroll->BeginDrag(m_pressAt);
            }
            if (m_dragging) scroll->Drag(p);
        }
    }
    // Runs with the pointer up too, to keep the hover current. A held button stays pressed while
    // the pointer is elsewhere.
    SetButtonState(ButtonAt(p), m_pressed.get());
}

void UIInput::HandleUp(glm::vec2 p) {
    // The release point counts as a last move: it can still start a drag, and it refreshes
    // m_hovered.
    HandleMove(p);
    Button* pressed = m_pressed.get();
    Button* under = m_hovered.get();  // HandleMove has just looked
    const bool clicks = pressed && !m_dragging && under == pressed && pressed->IsInteractable();
    TapArea* tapped = m_tapCandidate.get();
    // Looked up only for a press that a tap area took: a ray cast walks the whole drawing.
    if (tapped && (m_dragging || TapArea::Under(GraphicAt(p)) != tapped)) tapped = nullptr;
    // The press is cleared before the callbacks run, so a callback that asks pointerDown() or
    // pressedButton() finds it over. At most one of the two callbacks runs, since Under gives no
    // area for a press that a button took.
    m_tapCandidate = nullptr;
    m_down = false;
    m_dragging = false;
    m_barDrag = nullptr;
    m_scrollCandidate = nullptr;
    SetButtonState(under, nullptr);
    if (clicks) pressed->onClick().Invoke();
    if (tapped) tapped->onTap().Invoke();
}

// The event's position field holds the turn here, so the place comes from the last pointer event
// handled.
void UIInput::HandleWheel(glm::vec2 delta) {
    if (ScrollRect* scroll = ScrollRectAt(m_pointer)) scroll->Scroll(delta);
}

// Old marks are cleared first, so a button that is both old and new ends with its new state. When
// hovered and pressed are one button, both calls below pass (true, true); otherwise the pressed
// one gets (false, true) and the hovered one (true, false).
void UIInput::SetButtonState(Button* hovered, Button* pressed) {
    if (Button* old = m_hovered.get()) old->SetPointerState(false, false);
    if (Button* old = m_pressed.get()) old->SetPointerState(false, false);
    m_hovered = hovered;
    m_pressed = pressed;
    if (pressed) pressed->SetPointerState(pressed == hovered, true);
    if (hovered) hovered->SetPointerState(true, hovered == pressed);
}

}  // namespace engine
