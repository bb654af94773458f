#include "game/GameModule.h"

#include "game/ads/AdEmpty.h"

void RegisterGameModule() {
    AdEmpty::RegisterKind();
}
