#pragma once
#include "engine/core/Component.h"

namespace engine {

// Makes its RectTransform cover the screen's safe area (Platform::safeArea), for a panel whose
// controls must stay clear of a notch or a system bar while its backdrop fills the screen. Its
// parent is taken to cover the whole screen (a root canvas, or a child that stretches over
// one). Applies when it wakes or is enabled and before every frame is drawn.
class SafeArea : public Component {
public:
    void Apply();

protected:
    void Awake() override;
    void OnEnable() override { Apply(); }
    void LateUpdate() override { Apply(); }
};

}  // namespace engine
