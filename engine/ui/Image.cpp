/*
 * Works out where a sprite lands inside its image, and keeps one list, shared by all images, of
 * sprites to make ready ahead of time. Prepare adds to the list, dropping the oldest request when
 * it is full, and TakePreparations empties it.
 */
#include "engine/ui/Image.h"

#include <algorithm>

#include "engine/ui/RectTransform.h"

namespace engine {

std::vector<Image::Preparation> Image::s_preparations;

void Image::Prepare(std::shared_ptr<Sprite> sprite) {
    if (!sprite) return;
    // A run that never draws (headless, between screenshots) must not pile requests up.
    if (s_preparations.size() >= kMaxPreparations) s_preparations.erase(s_preparations.begin());
    s_preparations.push_back({this, std::move(sprite)});
}

std::vector<Image::Preparation> Image::TakePreparations() { return std::exchange(s_preparations, {}); }

void Image::SetFillAmount(float amount) { m_fillAmount = std::clamp(amount, 0.0f, 1.0f); }

Rect Image::ContentScreenRect() const {
    const RectTransform* rt = rectTransform();
    if (!rt) return {};
    const Rect box = rt->ScreenRect();
    if (!m_preserveAspect || !m_sprite) return box;
    const SpriteRect& s = m_sprite->rect();
    // These sizes become divisors below, so an empty sprite or box skips the fitting.
    if (s.width <= 0.0f || s.height <= 0.0f || box.empty()) return box;

    const float spriteAspect = s.width / s.height;
    const float boxAspect = box.width / box.height;
    Rect out = box;
    // A 200x100 sprite in a 100x100 box has aspect 2 against 1: the height becomes 50 and y moves
    // by 25 to centre it.
    if (spriteAspect > boxAspect) {
        out.height = box.width / spriteAspect;
        out.y = box.y + (box.height - out.height) * 0.5f;
    } else {
        out.width = box.height * spriteAspect;
        out.x = box.x + (box.width - out.width) * 0.5f;
    }
    return out;
}

}  // namespace engine
