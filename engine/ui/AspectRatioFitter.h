#pragma once
#include "engine/core/Component.h"

namespace engine {

class RectTransform;

// Keeps its RectTransform at a width-to-height ratio. WidthControlsHeight and
// HeightControlsWidth size one side from the other; FitInParent makes the largest rectangle of
// that ratio inside the parent, EnvelopeParent the smallest that covers it (a background that
// fills any screen without being distorted), both centred on the parent through the pivot.
// It applies when it wakes or is enabled and again before every frame is drawn, so a parent
// that changes (a turned or resized screen) is followed; Apply() has the new size at once.
class AspectRatioFitter : public Component {
public:
    enum class AspectMode { None, WidthControlsHeight, HeightControlsWidth, FitInParent, EnvelopeParent };

    AspectMode aspectMode() const { return m_aspectMode; }
    void SetAspectMode(AspectMode mode) { m_aspectMode = mode; }
    float aspectRatio() const { return m_aspectRatio; }
    // Raises std::invalid_argument naming the value unless it is a positive, finite number.
    void SetAspectRatio(float ratio);

    void Apply();

protected:
    void Awake() override;
    void OnEnable() override { Apply(); }
    void LateUpdate() override { Apply(); }

private:
    AspectMode m_aspectMode = AspectMode::None;
    float m_aspectRatio = 1.0f;
};

}  // namespace engine
