#pragma once
#include "engine/core/Component.h"

namespace engine {

class GameObject;

// Fades and switches off input for a whole subtree. A group counts only while its component
// is active and enabled. The effective values combine the groups on an object and its
// ancestors, stopping after the first group with ignoreParentGroups.
class CanvasGroup : public Component {
public:
    float alpha() const { return m_alpha; }
    // Clamped to 0..1.
    void SetAlpha(float alpha);
    bool interactable() const { return m_interactable; }
    void SetInteractable(bool on) { m_interactable = on; }
    bool blocksRaycasts() const { return m_blocksRaycasts; }
    void SetBlocksRaycasts(bool on) { m_blocksRaycasts = on; }
    bool ignoreParentGroups() const { return m_ignoreParentGroups; }
    void SetIgnoreParentGroups(bool on) { m_ignoreParentGroups = on; }

    // The product of the alphas.
    static float EffectiveAlpha(const GameObject& go);
    // True unless some group says no.
    static bool EffectiveInteractable(const GameObject& go);
    static bool EffectiveBlocksRaycasts(const GameObject& go);

private:
    float m_alpha = 1.0f;
    bool m_interactable = true;
    bool m_blocksRaycasts = true;
    bool m_ignoreParentGroups = false;
};

}  // namespace engine
