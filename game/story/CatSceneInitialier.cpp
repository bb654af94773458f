#include "game/story/CatSceneInitialier.h"

#include "engine/core/TypeRegistry.h"
#include "framework/core/GameManager.h"
#include "framework/ui/UISystemStatic.h"
#include "game/story/PATH.h"

void CatSceneInitialier::Awake() { Vesk::Basic::GameManager::Instance(); }

void CatSceneInitialier::OnEnable() {
    // A story that cannot be read fails the set-up, and the push then does not happen.
    Vesk::Basic::UISystemStatic::Initialize();
    Vesk::Basic::UISystemStatic::PushUIPanel(PATH::PATH_PANEL_START);
}

void CatSceneInitialier::RegisterKind() {
    engine::TypeRegistry::Instance().Register<CatSceneInitialier>("CatSceneInitialier");
}
