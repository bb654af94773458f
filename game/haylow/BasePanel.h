#pragma once
#include <string>

#include "engine/core/Component.h"

namespace Haylow {

// A panel of the fairy tale's own panel switcher (UISystem). Every button on the panel's object
// or below it, hidden ones too, reports its clicks to AddBtnCallback with the name its object
// has at the time of the click; concrete panels react there by name.
class BasePanel : public engine::Component {
protected:
    virtual void AddBtnCallback(const std::string& btnName);

public:
    // Activates the panel's object.
    virtual BasePanel* Show();
    // Deactivates it, which also ends the tasks running on it.
    virtual BasePanel* Hide();

protected:
    BasePanel() = default;
    // Wires the buttons. A panel object that starts hidden wakes, and is wired, when first shown.
    void Awake() override;
};

}  // namespace Haylow
