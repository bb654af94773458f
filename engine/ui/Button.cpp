/*
 * Decides whether a button can be pressed and which tint it shows; Press and CurrentTint share the
 * IsInteractable test, so the disabled look and ignored presses agree.
 */
#include "engine/ui/Button.h"

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace engine {

Graphic* Button::targetGraphic() const {
    if (Graphic* g = m_targetGraphic.get()) return g;
    return gameObject().GetComponent<Graphic>();
}

void Button::SetTargetGraphic(Graphic* g) { m_targetGraphic = g; }

bool Button::IsInteractable() const {
    return m_interactable && isActiveAndEnabled() && CanvasGroup::EffectiveInteractable(gameObject());
}

Color Button::CurrentTint() const {
    if (!IsInteractable()) return m_disabledColor;
    // A press dragged off the button falls through to the normal colour.
    if (m_held && m_hovered) return m_pressedColor;
    if (m_hovered) return m_highlightedColor;
    return m_normalColor;
}

void Button::Press() {
    if (!IsInteractable()) return;
    m_onClick.Invoke();
}

// Clears the pointer state so that a button enabled again does not come back highlighted or held.
void Button::OnDisable() { SetPointerState(false, false); }

}  // namespace engine
