#pragma once
#include "engine/core/Component.h"
#include "engine/ui/ButtonClickedEvent.h"

namespace engine {

class Graphic;

// A part of a view that answers a tap anywhere on it rather than on one button: a press and a
// release that both land on graphics of its object or below it whose nearest Button is
// none, and whose nearest TapArea is this one. The confirm keys (Space, Return, Keypad Enter)
// tap the view on top: the area whose own middle such a tap would reach, so a key does
// nothing while something covers the area there (an overlay, a button).
class TapArea : public Component {
public:
    ButtonClickedEvent& onTap() { return m_onTap; }
    const ButtonClickedEvent& onTap() const { return m_onTap; }

    // The area a tap on this graphic goes to: none when a button takes it.
    static TapArea* Under(const Graphic* topmost);
    // The area a confirm key taps now, if any.
    static TapArea* ForKey();

private:
    ButtonClickedEvent m_onTap;
};

}  // namespace engine
