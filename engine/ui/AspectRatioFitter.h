#pragma once
#include "engine/ui/LayoutController.h"

namespace engine {

class RectTransform;

// Keeps its RectTransform at a width-to-height ratio. WidthControlsHeight and
// HeightControlsWidth size one side from the other; FitInParent makes the largest rectangle of
// that ratio inside the parent, EnvelopeParent the smallest that covers it (a background that
// fills any screen without being distorted), both centred on the parent through the pivot.
class AspectRatioFitter : public LayoutController {
public:
    enum class AspectMode { None, WidthControlsHeight, HeightControlsWidth, FitInParent, EnvelopeParent };

    AspectMode aspectMode() const { return m_aspectMode; }
    void SetAspectMode(AspectMode mode) { m_aspectMode = mode; }
    float aspectRatio() const { return m_aspectRatio; }
    // Raises std::invalid_argument naming the value unless it is a positive, finite number.
    void SetAspectRatio(float ratio);

    void Apply() override;

protected:
    void Awake() override;

private:
    AspectMode m_aspectMode = AspectMode::None;
    float m_aspectRatio = 1.0f;
};

}  // namespace engine
