/*
 * Converts between a bar's value and its handle's anchors, in both directions. Setters clamp their
 * input and call PlaceHandle; dragging maps the pointer to a track fraction with AlongTrack, then
 * goes through SetValue so that listeners hear of it. BeginDrag records the grab offset that later
 * Drag calls subtract.
 */
#include "engine/ui/Scrollbar.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

bool Reversed(Scrollbar::Direction d) {
    return d == Scrollbar::Direction::RightToLeft || d == Scrollbar::Direction::TopToBottom;
}

}  // namespace

void Scrollbar::SetValue(float value) {
    value = std::clamp(value, 0.0f, 1.0f);
    // Compared after clamping, so pushing past an end that is already reached notifies nobody.
    if (value == m_value) return;
    SetValueWithoutNotify(value);
    m_onValueChanged.Invoke(m_value);
}

void Scrollbar::SetValueWithoutNotify(float value) {
    m_value = std::clamp(value, 0.0f, 1.0f);
    PlaceHandle();
}

void Scrollbar::SetSize(float size) {
    m_size = std::clamp(size, 0.0f, 1.0f);
    PlaceHandle();
}

void Scrollbar::SetDirection(Direction d) {
    m_direction = d;
    PlaceHandle();
}

RectTransform* Scrollbar::handleRect() const { return m_handleRect.get(); }

void Scrollbar::SetHandleRect(RectTransform* handle) {
    m_handleRect = handle;
    PlaceHandle();
}

bool Scrollbar::IsInteractable() const {
    return m_interactable && isActiveAndEnabled() && CanvasGroup::EffectiveInteractable(gameObject());
}

void Scrollbar::BeginDrag(glm::vec2 screenPx) {
    if (!IsInteractable()) return;
    const float at = AlongTrack(screenPx);
    // The handle's start covers only the track it does not fill: value 0.5 and size 0.2 give 0.4.
    // A press at 0.45 then stores an offset of 0.05.
    const float start = m_value * (1.0f - m_size);
    const bool onHandle = at >= start && at <= start + m_size;
    m_grabOffset = onHandle ? at - start : m_size * 0.5f;
    if (!onHandle) Drag(screenPx);
}

void Scrollbar::Drag(glm::vec2 screenPx) {
    if (!IsInteractable()) return;
    const float travel = 1.0f - m_size;
    if (travel <= 0.0f) return;  // a full-length handle has nowhere to go
    // Undoes the start formula: with size 0.2 and offset 0.05, a pointer at 0.65 gives 0.6 / 0.8 =
    // 0.75. SetValue clamps any overshoot.
    SetValue((AlongTrack(screenPx) - m_grabOffset) / travel);
}

void Scrollbar::OnValidate() {
    m_value = std::clamp(m_value, 0.0f, 1.0f);
    m_size = std::clamp(m_size, 0.0f, 1.0f);
    PlaceHandle();
}

void Scrollbar::Awake() { PlaceHandle(); }

void Scrollbar::PlaceHandle() {
    RectTransform* handle = m_handleRect.get();
    if (!handle) return;
    float lo = m_value * (1.0f - m_size);
    float hi = lo + m_size;
    if (Reversed(m_direction)) {
        // Mirrors the span, as anchors run from the left or bottom: 0.2..0.4 becomes 0.6..0.8.
        lo = 1.0f - hi;
        hi = lo + m_size;
    }
    if (isVertical())
        handle->SetAnchors({0.0f, lo}, {1.0f, hi});
    else
        handle->SetAnchors({lo, 0.0f}, {hi, 1.0f});
}

float Scrollbar::AlongTrack(glm::vec2 screenPx) const {
    const RectTransform* handle = m_handleRect.get();
    // Measured in the handle's parent because the handle's anchors are fractions of that
    // rectangle; without a handle, the bar's own rectangle serves.
    const RectTransform* track = handle ? handle->parentRect() : gameObject().GetComponent<RectTransform>();
    if (!track) return 0.0f;
    const int axis = isVertical() ? 1 : 0;
    const Rect r = track->rect();
    const float length = r.size()[axis];
    if (length <= 0.0f) return 0.0f;
    const glm::vec2 local = track->CanvasToLocal(track->ScreenToCanvas(screenPx));
    const float t = (local[axis] - r.min()[axis]) / length;
    return Reversed(m_direction) ? 1.0f - t : t;
}

}  // namespace engine
