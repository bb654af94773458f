#pragma once
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/ButtonClickedEvent.h"

namespace engine {

class Graphic;

// A pressable control. UIInput tells it when the pointer is over it and when it is held, and
// clicks it; the drawing tints its target graphic with CurrentTint().
class Button : public Component {
public:
    bool interactable() const { return m_interactable; }
    void SetInteractable(bool on) { m_interactable = on; }
    // The graphic it tints; when unset, the Graphic on its own object.
    Graphic* targetGraphic() const;
    void SetTargetGraphic(Graphic* g);

    const Color& normalColor() const { return m_normalColor; }
    const Color& highlightedColor() const { return m_highlightedColor; }
    const Color& pressedColor() const { return m_pressedColor; }
    const Color& disabledColor() const { return m_disabledColor; }
    void SetNormalColor(const Color& c) { m_normalColor = c; }
    void SetHighlightedColor(const Color& c) { m_highlightedColor = c; }
    void SetPressedColor(const Color& c) { m_pressedColor = c; }
    void SetDisabledColor(const Color& c) { m_disabledColor = c; }

    ButtonClickedEvent& onClick() { return m_onClick; }
    const ButtonClickedEvent& onClick() const { return m_onClick; }

    // Interactable, active and enabled, and every canvas group above lets it be.
    bool IsInteractable() const;
    // Disabled when not interactable; else pressed while held with the pointer over it,
    // highlighted while the pointer is over it, normal otherwise.
    Color CurrentTint() const;

    // Clicks it as a completed press would: nothing unless it is interactable.
    void Press();

    // The pointer state, kept by UIInput.
    bool hovered() const { return m_hovered; }
    bool held() const { return m_held; }
    void SetPointerState(bool hovered, bool held) {
        m_hovered = hovered;
        m_held = held;
    }

protected:
    void OnDisable() override;

private:
    bool m_interactable = true;
    Ref<Graphic> m_targetGraphic;
    Color m_normalColor = Color::White();
    Color m_highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
    Color m_pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color m_disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    ButtonClickedEvent m_onClick;
    bool m_hovered = false;
    bool m_held = false;
};

}  // namespace engine
