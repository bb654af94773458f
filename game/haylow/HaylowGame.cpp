/*
 * Runs each kind's own registration, with the animation and ad kinds that the scene also uses. A
 * new component kind for this game needs its call added here, before a scene that uses it is
 * loaded.
 */
#include "game/haylow/HaylowGame.h"

#include "engine/anim/AnimKinds.h"
#include "game/ads/AdModuleManager.h"
#include "game/ads/ChestPanel.h"
#include "game/haylow/DialogueNode.h"
#include "game/haylow/DialogueSystem.h"
#include "game/haylow/GamePanel.h"
#include "game/haylow/StartPanel.h"
#include "game/haylow/UISystem.h"

void RegisterHaylowGame() {
    engine::RegisterAnimKinds();
    Haylow::DialogueNode::Kind();
    Haylow::UISystem::RegisterKind();
    Haylow::StartPanel::RegisterKind();
    Haylow::GamePanel::RegisterKind();
    Haylow::DialogueSystem::RegisterKind();
    Munsa::AdModule::ChestPanel::RegisterKind();
    Munsa::AdModule::AdModuleManager::RegisterKind();
}
