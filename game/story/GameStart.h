#pragma once
#include "engine/core/Component.h"

// The actions of the game-selection scene: each game's button asks the host for a native ad
// through the ad relay, then loads that game's scene.
class GameStart : public engine::Component {
public:
    // Raise std::logic_error when there is no ad relay (the scene is then not left); a scene
    // missing from the build list raises the engine's error naming it.
    void LoadCatScene();
    void LoadHaylowScene();

    // Shows the privacy menu of the live privacy module. The scene's own module copy is gone
    // once the player has been to a game and back, so the privacy button is bound here, to an
    // object the scene always keeps, rather than to that copy.
    void ShowExtraInfoPanel();

    // Leaves the app through the live ad relay (which, in ad mode, lets the host show its
    // farewell first): the back key on the selection screen, bound here for the same reason.
    void ADShowQuit();

    static void RegisterKind();
};

// Registers the component kinds of the game-selection scene: GameStart and ExtraInfoModule.
void RegisterGameSelectionKinds();
