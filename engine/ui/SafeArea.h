#pragma once
#include <optional>

#include <glm/vec2.hpp>

#include "engine/ui/LayoutController.h"

namespace engine {

// Keeps its RectTransform's anchors inside the screen's safe area (Platform::safeArea), clear
// of a notch or a system bar: the anchors it was made with, fractions of a parent that covers
// the whole screen, become the same fractions of the safe area. A panel stretched over its
// parent then covers the safe area, and a button anchored to a corner keeps to the safe
// corner, while a backdrop without the component still fills the screen.
class SafeArea : public LayoutController {
public:
    void Apply() override;
    void Settle() override;
    // The anchors to keep in the safe area from now on (an OrientationLayout swapping the
    // arrangement says so).
    void SetDesignAnchors(glm::vec2 min, glm::vec2 max);

protected:
    void Awake() override;

private:
    void TakeDesignAnchors();

    glm::vec2 m_anchorMin{0.0f}, m_anchorMax{1.0f};
};

}  // namespace engine
