#include "game/story/StoryGame.h"

#include "framework/ui/PanelRegistration.h"
#include "game/story/CatSceneInitialier.h"
#include "game/story/SceneUIPanel.h"
#include "game/story/StartPanel.h"
#include "game/story/StoryCoverage.h"
#include "game/story/StoryReloader.h"

void RegisterStoryGame() {
    CatSceneInitialier::RegisterKind();
    Vesk::Basic::PanelRegistration::Add<SceneUIPanel>();
    Vesk::Basic::PanelRegistration::Add<StartPanel>();
    // The panel and the story manager only call out; what follows their play sets itself here.
    StoryCoverage::Follow();
    StoryReloader::Follow();
}
