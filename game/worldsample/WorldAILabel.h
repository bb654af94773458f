#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

// A Text on the same object that shows, line by line, what each AI of the world sample is
// doing ("WorldAILabel"), as its WorldAIWatch sees it: "<name>：休息" (resting), "行走"
// (walking), "追逐" (chasing) or "攻击" (attacking).
class WorldAILabel : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> ais;
    std::vector<std::string> names;

    static void RegisterKind();

protected:
    void LateUpdate() override;
};
