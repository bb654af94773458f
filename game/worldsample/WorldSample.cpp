/*
 * Gathers the RegisterKind calls of the AI component and the sample's kinds in one function;
 * WorldMaze, WorldPlayer and WorldStick, for example, enter their names and fields in the
 * TypeRegistry that way.
 */
#include "game/worldsample/WorldSample.h"

#include "game/ai/AIWithCharacterController.h"
#include "game/worldsample/WorldAILabel.h"
#include "game/worldsample/WorldAIWatch.h"
#include "game/worldsample/WorldFollowCamera.h"
#include "game/worldsample/WorldGame.h"
#include "game/worldsample/WorldMarker.h"
#include "game/worldsample/WorldMaze.h"
#include "game/worldsample/WorldPlayer.h"
#include "game/worldsample/WorldStick.h"

void RegisterWorldSample() {
    AIWithCharacterController::RegisterKind();
    WorldMaze::RegisterKind();
    WorldPlayer::RegisterKind();
    WorldAILabel::RegisterKind();
    WorldAIWatch::RegisterKind();
    WorldMarker::RegisterKind();
    WorldFollowCamera::RegisterKind();
    WorldStick::RegisterKind();
    WorldGame::RegisterKind();
}
