/*
 * Hands over to each part's own registration function, AdEmpty first, and keeps no state of its
 * own.
 */
#include "game/GameModule.h"

#include "game/ads/AdEmpty.h"
#include "game/haylow/HaylowGame.h"
#include "game/story/GameStart.h"
#include "game/story/StoryGame.h"
#include "game/worldsample/WorldSample.h"

void RegisterGameModule() {
    AdEmpty::RegisterKind();
    RegisterGameSelectionKinds();
    RegisterStoryGame();
    RegisterHaylowGame();
    RegisterWorldSample();
}
