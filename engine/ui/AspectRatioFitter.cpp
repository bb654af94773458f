/*
 * Resizes a RectTransform to a fixed width-to-height ratio. Apply either derives one side from the
 * other, or measures the parent and stretches the anchors over it with a size delta that makes up
 * the difference. The ratio is checked when set, so Apply can divide by it.
 */
#include "engine/ui/AspectRatioFitter.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void AspectRatioFitter::SetAspectRatio(float ratio) {
    // Written as a negated test so that NaN, which fails every comparison, is refused too.
    if (!(ratio > 0.0f) || !std::isfinite(ratio))
        throw std::invalid_argument("AspectRatioFitter aspect ratio must be a positive number, got " + std::to_string(ratio));
    m_aspectRatio = ratio;
}

void AspectRatioFitter::Awake() { RectTransform::Require(gameObject()); }

void AspectRatioFitter::Apply() {
    auto* rt = gameObject().GetComponent<RectTransform>();
    if (!rt || m_aspectMode == AspectMode::None) return;
    switch (m_aspectMode) {
        case AspectMode::WidthControlsHeight:
            rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, rt->size().x / m_aspectRatio);
            return;
        case AspectMode::HeightControlsWidth:
            rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, rt->size().y * m_aspectRatio);
            return;
        default: break;
    }
    const RectTransform* parent = rt->parentRect();
    const glm::vec2 room = parent ? parent->rect().size() : glm::vec2(0.0f);
    if (room.x <= 0.0f || room.y <= 0.0f) return;
    // Wider than the ratio: fitting is bound by the height, enveloping by the width.
    const bool roomIsWider = room.x / room.y > m_aspectRatio;
    // The height decides when fitting a wider room or enveloping a narrower one. For ratio 1 in a
    // 1600x900 room, fitting gives 900x900 and enveloping 1600x1600.
    const bool byHeight = (m_aspectMode == AspectMode::FitInParent) == roomIsWider;
    const glm::vec2 size = byHeight ? glm::vec2(room.y * m_aspectRatio, room.y) : glm::vec2(room.x, room.x / m_aspectRatio);
    rt->SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    rt->SetAnchoredPosition({0.0f, 0.0f});
    // With the anchors on the parent's corners, the delta is the size beyond the parent's: (-700,
    // 0) for that fit, (0, 700) for that envelope.
    rt->SetSizeDelta(size - room);
}

}  // namespace engine
