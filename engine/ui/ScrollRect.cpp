/*
 * Moves a content rectangle against a viewport by rewriting its anchoredPosition, then mirrors the
 * result in the scroll bars. Wheel and drag input pass through MoveContent, which clamps and
 * honours the axis flags; normalized positions and bar changes pass through SetAxisPosition; both
 * end in Shift. No scroll offset is stored: the rectangles are read again in canvas space at each
 * call. LateUpdate repeats the clamping, so the content stays in bounds when sizes change.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Scrollbar.h"

namespace engine {
namespace {

// Overflow up to this many canvas units counts as fitting, which absorbs rounding and keeps a
// near-zero overflow out of the division in normalizedPosition.
constexpr float kEpsilon = 0.001f;

}  // namespace

RectTransform* ScrollRect::content() const { return m_content.get(); }

void ScrollRect::SetContent(RectTransform* content) {
    m_content = content;
    UpdateScrollbars();
}

RectTransform* ScrollRect::viewport() const {
    if (RectTransform* v = m_viewport.get()) return v;
    return gameObject().GetComponent<RectTransform>();
}

void ScrollRect::SetViewport(RectTransform* viewport) {
    m_viewport = viewport;
    UpdateScrollbars();
}

Scrollbar* ScrollRect::horizontalScrollbar() const { return m_horizontalBar.get(); }
Scrollbar* ScrollRect::verticalScrollbar() const { return m_verticalBar.get(); }

void ScrollRect::SetHorizontalScrollbar(Scrollbar* bar) {
    m_horizontalBar = bar;
    // While disabled, nothing is subscribed here; OnEnable listens to whichever bars are set by
    // then.
    if (isActiveAndEnabled()) Subscribe();
    UpdateScrollbars();
}

void ScrollRect::SetVerticalScrollbar(Scrollbar* bar) {
    m_verticalBar = bar;
    if (isActiveAndEnabled()) Subscribe();
    UpdateScrollbars();
}

glm::vec2 ScrollRect::normalizedPosition() const {
    const RectTransform* c = content();
    const RectTransform* v = viewport();
    if (!c || !v) return {0.0f, 0.0f};
    const Rect view = v->CanvasRect();
    const Rect box = c->CanvasRect();
    glm::vec2 out{0.0f};
    for (int axis = 0; axis < 2; ++axis) {
        // How much of the content cannot be shown at once, which is also its full travel. With the
        // view at 0..100 and the content at -50..250 this is 200, and the position is 50 / 200 =
        // 0.25.
        const float hidden = box.size()[axis] - view.size()[axis];
        if (hidden <= kEpsilon)
            out[axis] = view.min()[axis] > box.min()[axis] + kEpsilon ? 1.0f : 0.0f;
        else
            out[axis] = std::clamp((view.min()[axis] - box.min()[axis]) / hidden, 0.0f, 1.0f);
    }
    return out;
}

void ScrollRect::SetNormalizedPosition(glm::vec2 p) {
    SetAxisPosition(0, p.x);
    SetAxisPosition(1, p.y);
    UpdateScrollbars();
}

void ScrollRect::SetHorizontalNormalizedPosition(float x) {
    SetAxisPosition(0, x);
    UpdateScrollbars();
}

void ScrollRect::SetVerticalNormalizedPosition(float y) {
    SetAxisPosition(1, y);
    UpdateScrollbars();
}

// The inverse of normalizedPosition. It ignores the horizontal and vertical flags, so code and
// bars can still move an axis that drag and wheel leave alone. Callers update the bars afterwards.
void ScrollRect::SetAxisPosition(int axis, float value) {
    const RectTransform* c = content();
    const RectTransform* v = viewport();
    if (!c || !v) return;
    const Rect view = v->CanvasRect();
    const Rect box = c->CanvasRect();
    const float hidden = box.size()[axis] - view.size()[axis];
    if (hidden <= kEpsilon) return;
    // A higher value pushes the content further down or left. With the view's min at 0 and 200
    // hidden, 0.25 puts the content's min at -50.
    const float wantedMin = view.min()[axis] - std::clamp(value, 0.0f, 1.0f) * hidden;
    Shift(axis, wantedMin - box.min()[axis]);
}

void ScrollRect::MoveContent(glm::vec2 delta) {
    const RectTransform* c = content();
    const RectTransform* v = viewport();
    if (!c || !v) return;
    const Rect view = v->CanvasRect();
    const Rect box = c->CanvasRect();
    const bool enabled[2] = {m_horizontal, m_vertical};
    for (int axis = 0; axis < 2; ++axis) {
        if (!enabled[axis]) continue;
        const float hidden = box.size()[axis] - view.size()[axis];
        if (hidden <= kEpsilon) continue;
        // At this limit the content's top or right edge meets the viewport's; at the other limit,
        // view.min, the bottom or left edges meet. Staying between them leaves no gap.
        const float lowest = view.min()[axis] - hidden;
        const float wantedMin = std::clamp(box.min()[axis] + delta[axis], lowest, view.min()[axis]);
        Shift(axis, wantedMin - box.min()[axis]);
    }
    UpdateScrollbars();
}

void ScrollRect::Shift(int axis, float delta) {
    RectTransform* c = content();
    if (!c || delta == 0.0f) return;
    // anchoredPosition is in the parent's units, which the parent's scale stretches on screen.
    const RectTransform* parent = c->parentRect();
    const float scale = parent ? parent->placement().scale[axis] : 1.0f;
    // Dividing by a zero scale would leave an infinite anchoredPosition. With a scale of 2, a
    // delta of 10 canvas units adds 5.
    if (scale == 0.0f) return;
    glm::vec2 p = c->anchoredPosition();
    p[axis] += delta / scale;
    c->SetAnchoredPosition(p);
}

// Negated because showing what lies above means moving the content down: a step of 1 at
// sensitivity 20 moves it by -20.
void ScrollRect::Scroll(glm::vec2 wheelDelta) { MoveContent(-wheelDelta * m_scrollSensitivity); }

void ScrollRect::BeginDrag(glm::vec2 screenPx) {
    const RectTransform* c = content();
    if (!c) return;
    // Both starting points are in canvas units and taken together, as Drag measures from the pair;
    // it relies on this call having come first.
    m_dragStartPointer = c->ScreenToCanvas(screenPx);
    m_dragStartContentMin = c->CanvasRect().min();
}

void ScrollRect::Drag(glm::vec2 screenPx) {
    const RectTransform* c = content();
    if (!c) return;
    // From where the drag began, not from the last move, so the content stays under the
    // finger after running into a limit and coming back.
    const glm::vec2 wanted = m_dragStartContentMin + (c->ScreenToCanvas(screenPx) - m_dragStartPointer);
    // MoveContent takes a relative step, so the current min is subtracted from the absolute
    // target; clamping happens there.
    MoveContent(wanted - c->CanvasRect().min());
}

void ScrollRect::UpdateScrollbars() {
    const RectTransform* c = content();
    const RectTransform* v = viewport();
    if (!c || !v) return;
    const glm::vec2 position = normalizedPosition();
    const glm::vec2 viewSize = v->CanvasRect().size();
    const glm::vec2 contentSize = c->CanvasRect().size();
    Scrollbar* bars[2] = {m_horizontalBar.get(), m_verticalBar.get()};
    // Keeps OnBarMoved from treating these writes as user input and moving the content in
    // response.
    m_syncing = true;
    for (int axis = 0; axis < 2; ++axis) {
        Scrollbar* bar = bars[axis];
        if (!bar) continue;
        // The handle shows the visible share: a view of 100 over content of 400 gives 0.25. Empty
        // content gets a full-length handle instead of a division by zero.
        bar->SetSize(contentSize[axis] > 0.0f ? std::clamp(viewSize[axis] / contentSize[axis], 0.0f, 1.0f) : 1.0f);
        bar->SetValueWithoutNotify(position[axis]);
    }
    m_syncing = false;
}

void ScrollRect::OnValidate() {
    if (isActiveAndEnabled()) Subscribe();
    UpdateScrollbars();
}

void ScrollRect::OnEnable() {
    Subscribe();
    UpdateScrollbars();
}

void ScrollRect::OnDisable() { Unsubscribe(); }

void ScrollRect::LateUpdate() {
    // The content may have grown or shrunk this frame: size it first, then keep it in bounds.
    if (RectTransform* c = content())
        if (auto* fitter = c->gameObject().GetComponent<ContentSizeFitter>()) fitter->Apply();
    // A zero step still clamps, pulling content back on enabled axes if a resize left it out of
    // range, and it refreshes the bars.
    MoveContent({0.0f, 0.0f});
}

void ScrollRect::Subscribe() {
    // Dropping the old listeners first makes repeated calls harmless: a bar never holds two from
    // this component, and no id is overwritten while still in use.
    Unsubscribe();
    // The listeners hold a Ref and check it on each call, rather than using a raw this pointer
    // that could dangle.
    const Ref<ScrollRect> self(this);
    if (Scrollbar* h = m_horizontalBar.get()) {
        m_listenedH = h;
        m_listenerH = h->onValueChanged().AddListener([self](float v) {
            if (ScrollRect* s = self.get()) s->OnBarMoved(0, v);
        });
    }
    if (Scrollbar* v = m_verticalBar.get()) {
        m_listenedV = v;
        m_listenerV = v->onValueChanged().AddListener([self](float value) {
            if (ScrollRect* s = self.get()) s->OnBarMoved(1, value);
        });
    }
}

void ScrollRect::Unsubscribe() {
    // Uses the bars recorded at subscription, since the setters have already replaced
    // m_horizontalBar or m_verticalBar by the time this runs.
    if (Scrollbar* h = m_listenedH.get()) h->onValueChanged().RemoveListener(m_listenerH);
    if (Scrollbar* v = m_listenedV.get()) v->onValueChanged().RemoveListener(m_listenerV);
    m_listenedH = nullptr;
    m_listenedV = nullptr;
}

void ScrollRect::OnBarMoved(int axis, float value) {
    if (m_syncing) return;
    SetAxisPosition(axis, value);
    UpdateScrollbars();
}

}  // namespace engine
