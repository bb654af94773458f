#pragma once
#include <string>

#include "game/storytools/StoryAssets.h"

// The story's assets as the game loads them: from the engine's resources store, as it is set up.
class StoreAssets final : public StoryAssets {
public:
    std::string SpriteFault(const std::string& path) const override;
    std::string ClipFault(const std::string& path) const override;
};
