/*
 * Builds one text from the listed AIs each frame, reading what each is doing from its
 * WorldAIWatch, and hands it to the Text only when it differs.
 */
#include "game/worldsample/WorldAILabel.h"

#include "engine/core/TypeRegistry.h"
#include "engine/ui/Text.h"
#include "game/worldsample/WorldAIWatch.h"

void WorldAILabel::LateUpdate() {
    auto* text = gameObject().GetComponent<engine::Text>();
    if (!text) return;
    std::string shown;
    for (std::size_t i = 0; i < ais.size(); ++i) {
        const engine::GameObject* go = ais[i].get();
        const auto* watch = go ? go->GetComponent<WorldAIWatch>() : nullptr;
        // A skipped AI leaves no blank line, and i still advances, so names stay paired with their
        // own objects.
        if (!watch) continue;
        if (!shown.empty()) shown += "\n";
        shown += (i < names.size() ? names[i] : go->name()) + "：" + WorldAIWatch::Word(watch->doing());
    }
    if (text->text() != shown) text->SetText(std::move(shown));
}

void WorldAILabel::RegisterKind() {
    engine::TypeRegistry::Instance()
        .Register<WorldAILabel>("WorldAILabel")
        .Field("ais", &WorldAILabel::ais)
        .Field("names", &WorldAILabel::names);
}
