#pragma once
#include "engine/core/Component.h"

namespace engine {

// Sizes its RectTransform's height to the preferred height of the Text on the same object.
// It applies in LateUpdate, after the frame's scripts changed the text and before the frame is
// drawn (a ScrollRect applies its content's fitter first in its own LateUpdate, so both agree
// in one frame); call Apply() to have the new size at once.
class ContentSizeFitter : public Component {
public:
    enum class FitMode { Unconstrained, PreferredSize };

    FitMode verticalFit() const { return m_verticalFit; }
    void SetVerticalFit(FitMode m) { m_verticalFit = m; }

    void Apply();
    bool FollowsChangesOnly() const override { return true; }

protected:
    void LateUpdate() override;

private:
    FitMode m_verticalFit = FitMode::Unconstrained;
};

}  // namespace engine
