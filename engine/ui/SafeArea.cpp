#include "engine/ui/SafeArea.h"

#include "engine/core/GameObject.h"
#include "engine/platform/Platform.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void SafeArea::Awake() { RectTransform::Require(gameObject()); }

void SafeArea::Apply() {
    auto* rt = gameObject().GetComponent<RectTransform>();
    if (!rt) return;
    const auto area = Platform::safeArea();
    const auto w = static_cast<float>(Platform::screenWidth());
    const auto h = static_cast<float>(Platform::screenHeight());
    // Screen pixels run down from the top; anchors run up from the bottom.
    const float bottom = h - static_cast<float>(area.y + area.height);
    rt->SetAnchors({static_cast<float>(area.x) / w, bottom / h},
                   {static_cast<float>(area.x + area.width) / w, (h - static_cast<float>(area.y)) / h});
    rt->SetAnchoredPosition({0.0f, 0.0f});
    rt->SetSizeDelta({0.0f, 0.0f});
}

}  // namespace engine
