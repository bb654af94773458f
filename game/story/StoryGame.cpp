/*
 * Puts the story's entry component kind and its two panels into the registries under their own
 * types.
 */
#include "game/story/StoryGame.h"

#include "framework/ui/PanelRegistration.h"
#include "game/story/CatSceneInitialier.h"
#include "game/story/SceneUIPanel.h"
#include "game/story/StartPanel.h"

void RegisterStoryGame() {
    CatSceneInitialier::RegisterKind();
    Vesk::Basic::PanelRegistration::Add<SceneUIPanel>();
    Vesk::Basic::PanelRegistration::Add<StartPanel>();
}
