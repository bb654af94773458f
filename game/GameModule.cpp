#include "game/GameModule.h"

#include "game/ads/AdEmpty.h"
#include "game/story/GameStart.h"

void RegisterGameModule() {
    AdEmpty::RegisterKind();
    RegisterGameSelectionKinds();
}
