#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/ButtonClickedEvent.h"

namespace engine {

class Button;

// Hands the "back" input (Escape, the system back key) to the view it sits on. Each press goes
// to one view only, the one on top: of the views with a live BackKey that are shown (their
// canvas groups let ray casts through), the one whose first graphic is drawn last; a view
// inside another shares its first graphic and wins over it.
//
// The view then presses its button, exactly as a tap on it would (so nothing happens while
// that button cannot be pressed), or, when it has no button, runs its onBack calls.
class BackKey : public Component {
public:
    Button* button() const { return m_button.get(); }
    void SetButton(Button* b) { m_button = b; }
    ButtonClickedEvent& onBack() { return m_onBack; }
    const ButtonClickedEvent& onBack() const { return m_onBack; }

    // What one back press does to this view.
    void Take();

    // The view that takes a back press now, if any.
    static BackKey* Topmost();

private:
    Ref<Button> m_button;
    ButtonClickedEvent m_onBack;
};

}  // namespace engine
