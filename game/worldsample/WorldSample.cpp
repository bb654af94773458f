/*
 * Gathers the registrations behind one call by running each kind's own RegisterKind; a further
 * kind of the sample needs its line here.
 */
#include "game/worldsample/WorldSample.h"

#include "game/ai/AIWithCharacterController.h"
#include "game/worldsample/WorldAILabel.h"
#include "game/worldsample/WorldCameraFit.h"
#include "game/worldsample/WorldMaze.h"
#include "game/worldsample/WorldPlayer.h"

void RegisterWorldSample() {
    AIWithCharacterController::RegisterKind();
    WorldMaze::RegisterKind();
    WorldPlayer::RegisterKind();
    WorldAILabel::RegisterKind();
    WorldCameraFit::RegisterKind();
}
