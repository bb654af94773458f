#pragma once
#include <functional>

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/ListenerList.h"

namespace engine {

class RectTransform;

// A bar with a handle whose place shows value (0..1) and whose length shows size (0..1).
// The handle's anchors are set, inside the handle's parent rectangle (the bar itself or a
// sliding area within it), whenever value, size, direction or the handle change: along the
// bar's axis they span value × (1 − size) to that + size, measured from the direction's
// start; across it they span 0..1. Its anchoredPosition and sizeDelta are left to the author.
class Scrollbar : public Component {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    Scrollbar() : m_onValueChanged("scroll bar value changed") {}

    float value() const { return m_value; }
    // Clamped to 0..1; tells the listeners when it changes.
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    float size() const { return m_size; }
    // Clamped to 0..1.
    void SetSize(float size);
    Direction direction() const { return m_direction; }
    void SetDirection(Direction d);
    RectTransform* handleRect() const;
    void SetHandleRect(RectTransform* handle);
    bool interactable() const { return m_interactable; }
    void SetInteractable(bool on) { m_interactable = on; }
    // Interactable, active and enabled, and every canvas group above lets it be.
    bool IsInteractable() const;

    ListenerList<float>& onValueChanged() { return m_onValueChanged; }

    bool isVertical() const { return m_direction == Direction::BottomToTop || m_direction == Direction::TopToBottom; }

    // Dragging, driven by UIInput (pixels, y-down). A press on the handle grabs it where it
    // was pressed; a press elsewhere on the bar first centres the handle on the pointer.
    void BeginDrag(glm::vec2 screenPx);
    void Drag(glm::vec2 screenPx);

    void OnValidate() override;

protected:
    void Awake() override;

private:
    void PlaceHandle();
    // Where along the handle's parent a point lies, 0 at the direction's start, 1 at its end.
    float AlongTrack(glm::vec2 screenPx) const;

    float m_value = 0.0f;
    float m_size = 0.2f;
    Direction m_direction = Direction::LeftToRight;
    Ref<RectTransform> m_handleRect;
    bool m_interactable = true;
    ListenerList<float> m_onValueChanged;
    float m_grabOffset = 0.0f;  // pointer minus handle start, in track fractions
};

}  // namespace engine
