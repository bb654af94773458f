#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

// One round of the world sample ("WorldGame"): the player's character walks from the maze's
// entrance to the door at the end of the exit guide road. Reaching the door wins (a panel with
// the time and a new maze), being attacked by the hunter loses (a panel with a retry of the
// same maze); the back key pauses. A hunter that a wall holds fast away from its side road is
// put back there. At the start of a round it posts the hunter beside the way
// to the exit, near the exit, where it guards without standing on the way, and puts the
// wanderers on roads away from the entrance. Every round's maze comes from a seed of its own,
// shown on screen; `--seed N` plays the first round of N again. A maze built over frames is
// waited for: the round, its clock and everything that moves start once it stands.
class WorldGame : public engine::Component {
public:
    engine::Ref<engine::GameObject> maze, player, hunter, hunterNear, hunterFar;
    std::vector<engine::Ref<engine::GameObject>> wanderers;
    engine::Ref<engine::GameObject> roundLabel;                 // a Text: the seed and the time
    engine::Ref<engine::GameObject> winPanel, losePanel, pausePanel;
    engine::Ref<engine::GameObject> winLabel;                   // a Text: the time the round took
    float reach = 1.0f;  // how near the exit door counts as there

    // The seed of the round to build: the one a retry or a new maze asked for, else the
    // seed the run started from.
    static std::uint32_t RoundSeed();
    // Time shown as the player reads it: "12.3 秒", "2 分 05.0 秒".
    static std::string Clock(double seconds);

    void NewMaze();
    void Retry();
    void Pause();
    void Resume();

    static void RegisterKind();

protected:
    void Start() override;
    void LateUpdate() override;

private:
    enum class State { Building, Playing, Paused, Won, Lost };
    void Begin();
    void End(State state);
    void Restart(std::uint32_t seed);
    void PostHunter();
    void PlaceWanderers();
    void KeepHunterFree();
    void ShowOnly(engine::GameObject* panel);

    State m_state = State::Playing;
    double m_time = 0.0;
    std::uint32_t m_seed = 0;
    std::vector<glm::ivec2> m_post;  // the cells the hunter walks between
    glm::vec3 m_stuckAt{0.0f};
    std::optional<double> m_stuckSince;
};
