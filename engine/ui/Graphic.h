#pragma once
#include <glm/vec2.hpp>

#include "engine/core/Color.h"
#include "engine/core/Component.h"

namespace engine {

class Canvas;
class RectTransform;

// Something a canvas draws over its RectTransform's rectangle (added on Awake when missing).
class Graphic : public Component {
public:
    const Color& color() const { return m_color; }
    void SetColor(const Color& c) { m_color = c; }
    // Whether ray casts (pointer presses) can land on it.
    bool raycastTarget() const { return m_raycastTarget; }
    void SetRaycastTarget(bool on) { m_raycastTarget = on; }

    // The nearest canvas above (or on) this object; null outside any canvas.
    Canvas* canvas() const;
    RectTransform* rectTransform() const;

    // Whether a point (pixels, y-down) lands on this graphic, masks aside: by default, whether
    // it lies inside the rectangle.
    virtual bool HitTest(glm::vec2 screenPx) const;

protected:
    Graphic() = default;
    void Awake() override;

private:
    Color m_color = Color::White();
    bool m_raycastTarget = true;
};

}  // namespace engine
