/*
 * Derives an AI's visible state once a frame from the Animator's attack trigger, the distance to
 * its chase target and its own movement since the last frame. LateUpdate lets them win in that
 * order and then has PlaceMarker show the result. The attack count only grows, so WorldGame can
 * read it at any later time to learn that an attack has happened.
 */
#include "game/worldsample/WorldAIWatch.h"

#include <glm/glm.hpp>

#include "engine/anim/Animator.h"
#include "engine/assets/AssetField.h"
#include "engine/assets/Sprite.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Image.h"
#include "game/ai/AIWithCharacterController.h"
#include "game/worldsample/WorldMarker.h"

namespace {
constexpr float kStill = 1e-4f;  // a move shorter than this in a frame is standing still
}

// Resting leaves the switch and shares the final return, so a value outside the enum also gets a
// word.
const char* WorldAIWatch::Word(Doing doing) {
    switch (doing) {
        case Doing::Walking: return "行走";
        case Doing::Chasing: return "追逐";
        case Doing::Attacking: return "攻击";
        case Doing::Resting: break;
    }
    return "休息";
}

// Without this the first frame would measure a move from the world origin and could show walking.
void WorldAIWatch::Start() { m_last = transform().position(); }

void WorldAIWatch::LateUpdate() {
    const auto* ai = gameObject().GetComponent<AIWithCharacterController>();
    if (!ai) return;
    const double now = engine::Time::time();
    if (auto* animator = gameObject().GetComponent<engine::Animator>(); animator && animator->GetTrigger("attack")) {
        // Clearing the trigger makes one attack count once; left set, it would add another every
        // frame.
        animator->ResetTrigger("attack");
        ++m_attacks;
        m_attackedAt = now;
    }
    const glm::vec3 at = transform().position();
    const bool moved = glm::distance(at, m_last) > kStill;
    m_last = at;
    // A paused game shows what it was doing when it stopped.
    if (engine::Time::deltaTime() > 0.0f) {
        const engine::GameObject* target = ai->chaseTarget.get();
        // m_attackedAt starts at 0, so without the count test an AI would show as attacking during
        // the first attackinterval seconds of the clock.
        if (m_attacks > 0 && now - m_attackedAt < ai->attackinterval) {
            m_doing = Doing::Attacking;
        } else if (ai->enableChaseFunc && target &&
                   glm::distance(at, target->transform().position()) < ai->chaseRadius) {
            m_doing = Doing::Chasing;  // the AI's own test, made again every frame
        } else {
            m_doing = moved ? Doing::Walking : Doing::Resting;
        }
    }
    PlaceMarker();
}

void WorldAIWatch::PlaceMarker() {
    engine::GameObject* shown = marker.get();
    if (!shown) return;
    // The order must match Doing, whose value is the index: Chasing is 2 and picks chaseSprite.
    const std::shared_ptr<engine::Sprite>* sprites[] = {&restSprite, &walkSprite, &chaseSprite, &attackSprite};
    if (auto* image = shown->GetComponent<engine::Image>()) {
        const auto& sprite = *sprites[static_cast<int>(m_doing)];
        if (image->sprite() != sprite) image->SetSprite(sprite);
    }
    WorldMarker::Place(*shown, transform().position() + glm::vec3(0.0f, markerHeight, 0.0f));
}

void WorldAIWatch::RegisterKind() {
    engine::TypeRegistry::Instance()
        .Register<WorldAIWatch>("WorldAIWatch")
        .Field("marker", &WorldAIWatch::marker)
        .Field("restSprite", &WorldAIWatch::restSprite)
        .Field("walkSprite", &WorldAIWatch::walkSprite)
        .Field("chaseSprite", &WorldAIWatch::chaseSprite)
        .Field("attackSprite", &WorldAIWatch::attackSprite)
        .Field("markerHeight", &WorldAIWatch::markerHeight);
}
