#pragma once
#include "engine/core/Component.h"

// The entry object of the story scene: makes sure the game manager exists, then starts the
// panel system and shows the start panel each time it is enabled.
class CatSceneInitialier : public engine::Component {
public:
    static void RegisterKind();

protected:
    void Awake() override;
    void OnEnable() override;
};
