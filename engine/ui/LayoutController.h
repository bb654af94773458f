#pragma once
#include "engine/core/Component.h"

namespace engine {

// A component that sets its object's RectTransform from the screen or the parent (a fitter, a
// safe area, an orientation's arrangement). It applies when it is enabled and again before every
// frame is drawn, so a turned or resized screen is followed; Apply() has the result at once.
class LayoutController : public Component {
public:
    virtual void Apply() = 0;
    // Lays the object out as its waking and enabling do: takes the placement the rectangle was
    // made with as the one to work from, then applies. A copy of a screen laid out without
    // being woken (to see where its pictures go) is settled so.
    virtual void Settle() { Apply(); }
    bool FollowsChangesOnly() const override { return true; }

protected:
    void OnEnable() override { Apply(); }
    void LateUpdate() override { Apply(); }
};

}  // namespace engine
