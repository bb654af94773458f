/*
 * Turns a stored pair of design anchors into anchors inside the safe area and writes them to the
 * RectTransform. Because the design pair is kept apart from the live anchors, Apply can run again
 * after the screen changes without compounding the inset. Settle first adopts the live anchors as
 * the design.
 */
#include "engine/ui/SafeArea.h"

#include <glm/common.hpp>

#include "engine/core/GameObject.h"
#include "engine/platform/Platform.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void SafeArea::Awake() { TakeDesignAnchors(); }

void SafeArea::Settle() {
    TakeDesignAnchors();
    Apply();
}

void SafeArea::TakeDesignAnchors() {
    const RectTransform& rt = RectTransform::Require(gameObject());
    m_anchorMin = rt.anchorMin();
    m_anchorMax = rt.anchorMax();
}

void SafeArea::SetDesignAnchors(glm::vec2 min, glm::vec2 max) {
    m_anchorMin = min;
    m_anchorMax = max;
    Apply();
}

void SafeArea::Apply() {
    auto* rt = gameObject().GetComponent<RectTransform>();
    if (!rt) return;
    const auto area = Platform::safeArea();
    const glm::vec2 screen{static_cast<float>(Platform::screenWidth()), static_cast<float>(Platform::screenHeight())};
    // Screen pixels run down from the top; anchors run up from the bottom.
    const glm::vec2 low = glm::vec2(static_cast<float>(area.x), screen.y - static_cast<float>(area.y + area.height)) / screen;
    const glm::vec2 high = glm::vec2(static_cast<float>(area.x + area.width), screen.y - static_cast<float>(area.y)) / screen;
    // With a screen 2000 high and a safe area from y 100 to 1900, low.y is 0.05 and high.y 0.95,
    // so a design anchor of 1 becomes 0.95 and 0.5 stays 0.5.
    rt->SetAnchors(glm::mix(low, high, m_anchorMin), glm::mix(low, high, m_anchorMax));
}

}  // namespace engine
