#pragma once
#include "engine/core/Component.h"

namespace engine {

// A component that sets its object's RectTransform from the screen or the parent (a fitter, a
// safe area, an orientation's arrangement). It applies when it is enabled and again before every
// frame is drawn, so a turned or resized screen is followed; Apply() has the result at once.
class LayoutController : public Component {
public:
    virtual void Apply() = 0;
    bool FollowsChangesOnly() const override { return true; }

protected:
    void OnEnable() override { Apply(); }
    void LateUpdate() override { Apply(); }
};

}  // namespace engine
