/*
 * Each LateUpdate builds the whole text afresh from the listed AIs and hands it to the Text beside
 * it, so no state is kept between frames.
 */
#include "game/worldsample/WorldAILabel.h"

#include <glm/glm.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Text.h"
#include "game/ai/AIWithCharacterController.h"

std::string WorldAILabel::Doing(const AIWithCharacterController& ai) {
    // The AI decides each frame whether to chase, as here: a target within the chase radius.
    const engine::GameObject* target = ai.chaseTarget.get();
    // The attack test has to come first, as a near target is usually inside both radii. With an
    // attack radius of 2 and a chase radius of 8, a distance of 1 attacks, 5 chases, and 8 or more
    // falls through to the animator.
    if (ai.enableChaseFunc && target) {
        const float d = glm::distance(ai.transform().position(), target->transform().position());
        if (d < ai.attackRadius) return "攻击";
        if (d < ai.chaseRadius) return "追逐";
    }
    const auto* animator = ai.gameObject().GetComponent<engine::Animator>();
    const bool walking = animator && animator->GetBool("walk");
    return walking ? "行走" : "休息";
}

void WorldAILabel::LateUpdate() {
    auto* text = gameObject().GetComponent<engine::Text>();
    if (!text) return;
    std::string shown;
    for (std::size_t i = 0; i < ais.size(); ++i) {
        const engine::GameObject* go = ais[i].get();
        const auto* ai = go ? go->GetComponent<AIWithCharacterController>() : nullptr;
        // A skipped entry still uses up its index, so the later names stay with their own AIs.
        if (!ai) continue;
        if (!shown.empty()) shown += "\n";
        shown += (i < names.size() ? names[i] : go->name()) + "：" + Doing(*ai);
    }
    text->SetText(std::move(shown));
}

void WorldAILabel::RegisterKind() {
    engine::TypeRegistry::Instance()
        .Register<WorldAILabel>("WorldAILabel")
        .Field("ais", &WorldAILabel::ais)
        .Field("names", &WorldAILabel::names);
}
