/*
 * Switches a rectangle, and the picture of an Image beside it, between two arrangements: Settle
 * records the landscape one, and each later Apply compares the orientation with m_applied and
 * writes only on a change.
 */
#include "engine/ui/OrientationLayout.h"

#include "engine/core/GameObject.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeArea.h"

namespace engine {

void OrientationLayout::Awake() { Settle(); }

void OrientationLayout::Settle() {
    const RectTransform& rt = RectTransform::Require(gameObject());
    // Must come before Apply, which overwrites these values and falls back on them for unset
    // portrait fields.
    m_landscape = {rt.anchorMin(), rt.anchorMax(), rt.pivot(), rt.anchoredPosition(), rt.sizeDelta()};
    Apply();
}

void OrientationLayout::Apply() {
    const bool portrait = Platform::isPortrait();
    // An empty m_applied equals neither true nor false, so the first call always goes through.
    if (m_applied == portrait) return;
    auto* rt = gameObject().GetComponent<RectTransform>();
    // Leaves m_applied alone, so a later call tries again.
    if (!rt) return;
    const Placement p = portrait ? Placement{portraitAnchorMin(), portraitAnchorMax(), portraitPivot(),
                                             portraitAnchoredPosition(), portraitSizeDelta()}
                                 : m_landscape;
    rt->SetAnchors(p.anchorMin, p.anchorMax);
    if (auto* safe = gameObject().GetComponent<SafeArea>()) safe->SetDesignAnchors(p.anchorMin, p.anchorMax);
    rt->SetPivot(p.pivot);
    rt->SetAnchoredPosition(p.anchoredPosition);
    rt->SetSizeDelta(p.sizeDelta);
    if (m_portraitSprite)
        if (auto* image = gameObject().GetComponent<Image>()) {
            if (portrait) {
                m_landscapeSprite = image->sprite();
                // Saved first, because this replaces the Image's only shown sprite.
                image->SetSprite(m_portraitSprite);
            } else if (m_applied.has_value()) {
                image->SetSprite(std::move(m_landscapeSprite));
            }
        }
    m_applied = portrait;
}

}  // namespace engine
