#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace engine {
class Sprite;
}

// Watches the AI on its object and says what it is doing as a player sees it
// ("WorldAIWatch"): walking while it moves, resting while it stands, chasing while its
// target is within its chase radius, attacking for the attack interval after each attack.
// The AI keeps patrolling through its rests with its "walk" flag off, so the flag alone would
// call a walking AI resting. It uses up the Animator's "attack" trigger (nothing else plays
// it) and counts the attacks. With a `marker` (a UI Image on a root canvas) it keeps the
// sprite of what the AI does above the AI's head on the screen.
class WorldAIWatch : public engine::Component {
public:
    enum class Doing { Resting, Walking, Chasing, Attacking };

    engine::Ref<engine::GameObject> marker;
    std::shared_ptr<engine::Sprite> restSprite, walkSprite, chaseSprite, attackSprite;
    float markerHeight = 1.7f;  // world units above the object's feet

    Doing doing() const { return m_doing; }
    int attacks() const { return m_attacks; }
    // The label's word for it: 休息, 行走, 追逐, 攻击.
    static const char* Word(Doing doing);

    static void RegisterKind();

protected:
    void Start() override;
    void LateUpdate() override;

private:
    void PlaceMarker();

    Doing m_doing = Doing::Resting;
    int m_attacks = 0;
    double m_attackedAt = 0.0;
    glm::vec3 m_last{0.0f};
};
