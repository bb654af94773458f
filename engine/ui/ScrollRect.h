#pragma once
#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/ListenerList.h"

namespace engine {

class RectTransform;
class Scrollbar;

// Scrolls a content rectangle inside a viewport, by drag, wheel, scroll bars or code. Moving
// is clamped: the content never leaves a gap inside the viewport along an axis where it is the
// larger, and does not move along an axis where it fits. The normalized position is 0 with the
// view at the content's bottom/left and 1 at its top/right (where the content fits it reads 1
// if the content sits below the viewport's lower/left edge, else 0). Scroll bars take the
// normalized position as their value and viewport/content as their size, and a bar that is
// moved moves the content. Clipping is a RectMask2D's job: put one on the viewport.
class ScrollRect : public Component {
public:
    // It only keeps the content fitted and in bounds: it has no motion of its own.
    bool FollowsChangesOnly() const override { return true; }
    RectTransform* content() const;
    void SetContent(RectTransform* content);
    // Its own RectTransform when unset.
    RectTransform* viewport() const;
    void SetViewport(RectTransform* viewport);
    bool horizontal() const { return m_horizontal; }
    void SetHorizontal(bool on) { m_horizontal = on; }
    bool vertical() const { return m_vertical; }
    void SetVertical(bool on) { m_vertical = on; }
    Scrollbar* horizontalScrollbar() const;
    void SetHorizontalScrollbar(Scrollbar* bar);
    Scrollbar* verticalScrollbar() const;
    void SetVerticalScrollbar(Scrollbar* bar);
    // Canvas units the content moves per wheel step.
    float scrollSensitivity() const { return m_scrollSensitivity; }
    void SetScrollSensitivity(float s) { m_scrollSensitivity = s; }

    glm::vec2 normalizedPosition() const;
    void SetNormalizedPosition(glm::vec2 p);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void SetHorizontalNormalizedPosition(float x);
    void SetVerticalNormalizedPosition(float y);

    // Moves the content by `delta` canvas units (y-up), clamped, on the enabled axes.
    void MoveContent(glm::vec2 delta);
    // A wheel step: delta.y > 0 is a turn away from the user, which shows what lies above.
    void Scroll(glm::vec2 wheelDelta);
    // Dragging, driven by UIInput: the content follows the pointer (pixels, y-down).
    void BeginDrag(glm::vec2 screenPx);
    void Drag(glm::vec2 screenPx);

    // Brings the scroll bars in line with the content (done after every move and each frame).
    void UpdateScrollbars();

    void OnValidate() override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    void Subscribe();
    void Unsubscribe();
    void OnBarMoved(int axis, float value);
    void SetAxisPosition(int axis, float value);
    // Shifts the content by `delta` canvas units along `axis`, unclamped.
    void Shift(int axis, float delta);

    Ref<RectTransform> m_content;
    Ref<RectTransform> m_viewport;
    bool m_horizontal = true;
    bool m_vertical = true;
    Ref<Scrollbar> m_horizontalBar;
    Ref<Scrollbar> m_verticalBar;
    float m_scrollSensitivity = 20.0f;

    // The bars listened to, and the listener ids.
    Ref<Scrollbar> m_listenedH, m_listenedV;
    ListenerId m_listenerH = 0, m_listenerV = 0;
    bool m_syncing = false;
    glm::vec2 m_dragStartPointer{0.0f};     // canvas units
    glm::vec2 m_dragStartContentMin{0.0f};  // canvas units
};

}  // namespace engine
