#pragma once
#include <memory>
#include <optional>

#include <glm/vec2.hpp>

#include "engine/ui/LayoutController.h"

namespace engine {

class Sprite;

// A second placement of its RectTransform for a portrait screen: while the orientation is
// portrait (Platform::isPortrait) the rectangle takes the portrait fields, otherwise the ones
// it was made with. A view then keeps one set of objects, with their names and bindings, and
// two arrangements; a SafeArea beside it keeps whichever is in place in the safe area. A
// portrait field left unset keeps the value the rectangle was made with. Code that moves the
// rectangle itself should not also carry this component.
//
// A picture drawn for an upright screen (portraitSprite) takes the place of the Image's own
// sprite on the same object while the orientation is portrait, where a landscape picture cut to
// the tall shape would keep only a sliver of its middle.
class OrientationLayout : public LayoutController {
public:
    glm::vec2 portraitAnchorMin() const { return m_portrait.anchorMin.value_or(m_landscape.anchorMin); }
    glm::vec2 portraitAnchorMax() const { return m_portrait.anchorMax.value_or(m_landscape.anchorMax); }
    glm::vec2 portraitPivot() const { return m_portrait.pivot.value_or(m_landscape.pivot); }
    glm::vec2 portraitAnchoredPosition() const { return m_portrait.anchoredPosition.value_or(m_landscape.anchoredPosition); }
    glm::vec2 portraitSizeDelta() const { return m_portrait.sizeDelta.value_or(m_landscape.sizeDelta); }
    void SetPortraitAnchorMin(glm::vec2 v) { m_portrait.anchorMin = v; }
    void SetPortraitAnchorMax(glm::vec2 v) { m_portrait.anchorMax = v; }
    void SetPortraitPivot(glm::vec2 v) { m_portrait.pivot = v; }
    void SetPortraitAnchoredPosition(glm::vec2 v) { m_portrait.anchoredPosition = v; }
    void SetPortraitSizeDelta(glm::vec2 v) { m_portrait.sizeDelta = v; }
    const std::shared_ptr<Sprite>& portraitSprite() const { return m_portraitSprite; }
    void SetPortraitSprite(std::shared_ptr<Sprite> sprite) { m_portraitSprite = std::move(sprite); }

    void Apply() override;
    void Settle() override;

protected:
    void Awake() override;

private:
    struct Placement {
        glm::vec2 anchorMin{0.5f}, anchorMax{0.5f}, pivot{0.5f}, anchoredPosition{0.0f}, sizeDelta{100.0f};
    };
    struct Overrides {
        std::optional<glm::vec2> anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    };

    Overrides m_portrait;
    Placement m_landscape;          // as the rectangle was made
    std::optional<bool> m_applied;  // which one is in place: true for portrait
    std::shared_ptr<Sprite> m_portraitSprite;
    std::shared_ptr<Sprite> m_landscapeSprite;  // the Image's own, while the portrait one shows
};

}  // namespace engine
