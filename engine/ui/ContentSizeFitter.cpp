/*
 * Fits a rectangle's height to its text, in each LateUpdate or at once through Apply.
 */
#include "engine/ui/ContentSizeFitter.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {

void ContentSizeFitter::Apply() {
    if (m_verticalFit != FitMode::PreferredSize) return;
    auto* rt = gameObject().GetComponent<RectTransform>();
    const auto* text = gameObject().GetComponent<Text>();
    // Without a rectangle or a text the height stays as it was.
    if (!rt || !text) return;
    rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, text->preferredHeight());
}

void ContentSizeFitter::LateUpdate() { Apply(); }

}  // namespace engine
