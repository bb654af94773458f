/*
 * Works out how large a canvas is in its own units and how many pixels one unit covers. Both
 * depend on parentCanvas: a nested canvas takes its scale from the root and its size from its
 * RectTransform, while a root derives both from the screen and the reference resolution. Nothing
 * is cached, so a resized screen shows in the next call.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/platform/Platform.h"
#include "engine/ui/RectTransform.h"
#include "engine/view/Camera.h"

namespace engine {

Camera* Canvas::worldCamera() const { return m_worldCamera.get(); }
void Canvas::SetWorldCamera(Camera* camera) { m_worldCamera = camera; }

void Canvas::SetReferenceResolution(glm::vec2 resolution) {
    // Written as negated comparisons so that NaN is refused too; scaleFactor divides by both
    // sides.
    if (!(resolution.x > 0.0f) || !(resolution.y > 0.0f))
        throw std::invalid_argument("Canvas reference resolution must be positive, got " + std::to_string(resolution.x) +
                                    "x" + std::to_string(resolution.y));
    m_referenceResolution = resolution;
}

void Canvas::SetMatchWidthOrHeight(float match) { m_match = std::clamp(match, 0.0f, 1.0f); }

// With a 1000x500 reference on a 2000x2000 screen, the ratios are 2 and 4: Expand gives 2, Shrink
// 4, and a match of 0.5 about 2.83.
float Canvas::scaleFactor() const {
    const Canvas* parent = parentCanvas();
    if (parent) return parent->scaleFactor();
    const float byWidth = static_cast<float>(Platform::screenWidth()) / m_referenceResolution.x;
    const float byHeight = static_cast<float>(Platform::screenHeight()) / m_referenceResolution.y;
    if (m_screenMatchMode == ScreenMatchMode::Expand) return std::min(byWidth, byHeight);
    if (m_screenMatchMode == ScreenMatchMode::Shrink) return std::max(byWidth, byHeight);
    // Blending the logarithms keeps 0.5 fair to both sides: a screen twice as wide and half as
    // high as the reference gets scale 1, not the arithmetic mean 1.25.
    return std::exp2(std::lerp(std::log2(byWidth), std::log2(byHeight), m_match));
}

glm::vec2 Canvas::size() const {
    if (!isRootCanvas()) {
        const auto* rt = gameObject().GetComponent<RectTransform>();
        return rt ? rt->size() : glm::vec2(0.0f);
    }
    const glm::vec2 screen{static_cast<float>(Platform::screenWidth()), static_cast<float>(Platform::screenHeight())};
    // In that Expand case the canvas measures 1000x1000 units, so the reference fits with height
    // to spare.
    return screen / scaleFactor();
}

bool Canvas::isRootCanvas() const { return parentCanvas() == nullptr; }

Canvas* Canvas::rootCanvas() {
    Canvas* c = this;
    while (Canvas* up = c->parentCanvas()) c = up;
    return c;
}

Canvas* Canvas::parentCanvas() const {
    // Starts above this object, so a canvas never finds itself, and passes over ancestors without
    // one.
    for (const Transform* t = transform().parent(); t; t = t->parent())
        if (auto* c = t->gameObject().GetComponent<Canvas>()) return c;
    return nullptr;
}

void Canvas::Awake() { RectTransform::Require(gameObject()); }

}  // namespace engine
