#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

class AIWithCharacterController;

// A Text on the same object that shows, line by line, what each AI of the world sample is
// doing ("WorldAILabel"): "<name>：休息" (resting), "行走" (walking), "追逐" (chasing) or
// "攻击" (attacking).
class WorldAILabel : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> ais;
    std::vector<std::string> names;

    // What one AI is doing, in the label's words.
    static std::string Doing(const AIWithCharacterController& ai);
    static void RegisterKind();

protected:
    void LateUpdate() override;
};
