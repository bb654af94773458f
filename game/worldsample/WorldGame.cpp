/*
 * Runs a round as a small state machine: Start picks the seed and either waits in Building or
 * calls Begin, LateUpdate advances the clock and checks for loss and win, and End freezes the game
 * behind a panel. The time scale goes with the state: 1 while playing, 0 otherwise. Restart
 * reloads the scene, and the seed crosses that reload in g_nextSeed, which outlives the component.
 * Begin posts the hunter before the wanderers, because they are placed clear of the hunter's
 * cells.
 */
#include "game/worldsample/WorldGame.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include <glm/glm.hpp>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/ui/Text.h"
#include "game/worldsample/WorldAIWatch.h"
#include "game/worldsample/WorldMaze.h"

namespace {

// The seed the next round's maze is built from, once a round has asked for one.
std::optional<std::uint32_t> g_nextSeed;

constexpr float kFeet = 0.05f;  // characters stand this far above the road's top
constexpr double kStuckSeconds = 4.0;
constexpr float kStuckReach = 0.2f;  // moving less than this counts as held fast
constexpr float kPostReach = 1.5f;   // this near a way point, standing still is keeping watch

// A cell's second coordinate is the world's z, and neighbouring cells are one world unit apart.
glm::vec3 OnRoad(glm::ivec2 cell, float y) { return glm::vec3(cell.x, y, cell.y); }

void SetText(engine::GameObject* go, const std::string& text) {
    if (auto* t = go ? go->GetComponent<engine::Text>() : nullptr; t && t->text() != text) t->SetText(text);
}

}  // namespace

std::uint32_t WorldGame::RoundSeed() { return g_nextSeed ? *g_nextSeed : engine::Random::seed(); }

std::string WorldGame::Clock(double seconds) {
    const double tenths = std::floor(std::max(0.0, seconds) * 10.0);
    const long long minutes = static_cast<long long>(tenths / 600.0);
    const double rest = (tenths - static_cast<double>(minutes) * 600.0) / 10.0;
    char text[48];
    if (minutes > 0) std::snprintf(text, sizeof text, "%lld 分 %04.1f 秒", minutes, rest);
    else std::snprintf(text, sizeof text, "%.1f 秒", rest);
    return text;
}

void WorldGame::Start() {
    const auto* built = maze ? maze->GetComponent<WorldMaze>() : nullptr;
    // The maze's own seed comes first, so the label and a retry name the maze that was actually
    // built.
    m_seed = built ? built->builtSeed() : RoundSeed();
    g_nextSeed = m_seed;  // a retry builds this maze again
    ShowOnly(nullptr);
    if (built && !built->built()) {
        // Nothing moves and no time counts until the maze stands.
        m_state = State::Building;
        engine::Time::SetTimeScale(0.0f);
        return;
    }
    Begin();
}

void WorldGame::Begin() {
    m_state = State::Playing;
    engine::Time::SetTimeScale(1.0f);
    PostHunter();
    PlaceWanderers();
}

void WorldGame::PostHunter() {
    const auto* built = maze ? maze->GetComponent<WorldMaze>() : nullptr;
    if (!built || !hunter) return;
    const WorldRoute& route = built->route();
    const auto way = route.Way(built->entranceCell(), built->exitCell());
    const auto post = route.GuardPost(way);
    if (!post) {
        engine::Log::Error("WorldGame: the maze has no road beside the way to the exit for the hunter");
        return;
    }
    // PlaceWanderers reads these cells; when no post is found the list stays empty and only the
    // distance from the entrance holds the wanderers off.
    m_post = {post->near, post->far};
    if (hunterNear) hunterNear->transform().SetPosition(OnRoad(post->near, 0.0f));
    if (hunterFar) hunterFar->transform().SetPosition(OnRoad(post->far, 0.0f));
    hunter->transform().SetPosition(OnRoad(post->far, kFeet));
    engine::Log::Info("WorldGame: the way to the exit is " + std::to_string(way.size()) + " cells; the hunter guards (" +
                      std::to_string(post->near.x) + ", " + std::to_string(post->near.y) + ") to (" +
                      std::to_string(post->far.x) + ", " + std::to_string(post->far.y) + ")");
}

void WorldGame::PlaceWanderers() {
    const auto* built = maze ? maze->GetComponent<WorldMaze>() : nullptr;
    if (!built) return;
    const WorldRoute& route = built->route();
    const glm::ivec2 entrance = built->entranceCell();
    std::vector<glm::ivec2> cells;
    const auto apart = [](glm::ivec2 a, glm::ivec2 b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y); };
    // Crossings of the carved lattice, far enough from the entrance not to meet the player at
    // once, and off the hunter's side road.
    for (int x = 1; x < route.width(); x += 2)
        for (int z = 1; z < route.depth(); z += 2) {
            const glm::ivec2 cell{x, z};
            // Distances count steps along the grid: with the entrance at (1, 1), the cell (5, 5)
            // is 8 away and qualifies, while (3, 5) at 6 does not.
            bool free = route.IsRoad(cell) && apart(cell, entrance) >= 8;
            for (const glm::ivec2& guarded : m_post) free = free && apart(cell, guarded) >= 3;
            if (free) cells.push_back(cell);
        }
    for (const auto& ref : wanderers) {
        if (!ref || cells.empty()) continue;
        const auto pick = static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(cells.size()) - 1));
        if (auto* agent = ref->GetComponent<engine::NavMeshAgent>()) agent->Warp(OnRoad(cells[pick], 0.0f));
        else ref->transform().SetPosition(OnRoad(cells[pick], kFeet));
        // Each cell is given out once, so no two wanderers are put on the same one; when the cells
        // run out, the rest stay where they are.
        cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(pick));
    }
}

void WorldGame::LateUpdate() {
    if (m_state == State::Building) {
        const auto* built = maze ? maze->GetComponent<WorldMaze>() : nullptr;
        if (built && !built->built()) return;
        // The state is Playing from here on, so the round's first step runs in this same frame.
        Begin();
    }
    if (m_state == State::Playing) {
        m_time += engine::Time::deltaTime();
        KeepHunterFree();
        const auto* built = maze ? maze->GetComponent<WorldMaze>() : nullptr;
        const auto* watch = hunter ? hunter->GetComponent<WorldAIWatch>() : nullptr;
        // The loss is tested first: an attack seen in the frame that reaches the door still loses.
        if (watch && watch->attacks() > 0) {
            End(State::Lost);
        } else if (built && player) {
            glm::vec3 gap = player->transform().position() - built->exitDoorPosition();
            // Only the distance along the ground counts, so a height difference between the player
            // and the door cannot block a win.
            gap.y = 0.0f;
            if (glm::length(gap) < reach) End(State::Won);
        }
    }
    SetText(roundLabel.get(), "迷宫 " + std::to_string(m_seed) + " · " + Clock(m_time));
}

// The hunter walks straight at its way points and at the player, so after a chase a wall can
// hold it fast, perhaps on the only road to the exit. Held away from its side road for
// kStuckSeconds, it is put back at the side road's far end.
void WorldGame::KeepHunterFree() {
    if (!hunter || !hunterFar) return;
    const glm::vec3 at = hunter->transform().position();
    // The comparison is with the spot where the wait began, not with the last frame, so slow
    // movement adds up and restarts the wait once it passes kStuckReach. The wait is measured on
    // the round's clock, so a pause does not count.
    if (!m_stuckSince || glm::distance(at, m_stuckAt) > kStuckReach) {
        m_stuckAt = at;
        m_stuckSince = m_time;
        return;
    }
    if (m_time - *m_stuckSince < kStuckSeconds) return;
    const auto offPost = [&](const engine::Ref<engine::GameObject>& post) {
        if (!post) return true;
        glm::vec3 gap = at - post->transform().position();
        gap.y = 0.0f;
        return glm::length(gap) > kPostReach;
    };
    // Cleared whether or not the hunter is moved, so the next call begins a new wait of four
    // seconds.
    m_stuckSince.reset();
    // Being near either way point is enough to count as guarding; a missing hunterNear is treated
    // as out of reach.
    if (!offPost(hunterNear) || !offPost(hunterFar)) return;
    glm::vec3 back = hunterFar->transform().position();
    back.y = kFeet;
    engine::Log::Info("WorldGame: the hunter was held fast at (" + std::to_string(std::lround(at.x)) + ", " +
                      std::to_string(std::lround(at.z)) + "); it goes back to its side road");
    hunter->transform().SetPosition(back);
}

// Leaving Playing stops the clock and the checks in LateUpdate, so a round ends only once, and
// Pause and Resume ignore a finished round.
void WorldGame::End(State state) {
    m_state = state;
    engine::Time::SetTimeScale(0.0f);
    if (state == State::Won) {
        SetText(winLabel.get(), "用时 " + Clock(m_time) + " · 迷宫 " + std::to_string(m_seed));
        engine::Log::Info("WorldGame: maze " + std::to_string(m_seed) + " won in " + Clock(m_time));
        ShowOnly(winPanel.get());
    } else {
        engine::Log::Info("WorldGame: maze " + std::to_string(m_seed) + " lost after " + Clock(m_time));
        ShowOnly(losePanel.get());
    }
}

void WorldGame::ShowOnly(engine::GameObject* panel) {
    // With nullptr no panel matches, so all three are hidden; SetActive is called only where the
    // state changes.
    for (engine::GameObject* p : {winPanel.get(), losePanel.get(), pausePanel.get()})
        if (p && p->activeSelf() != (p == panel)) p->SetActive(p == panel);
}

// The time scale may still be 0 here, after a result or a pause; the next round's Begin sets it
// back to 1.
void WorldGame::Restart(std::uint32_t seed) {
    g_nextSeed = seed;
    const engine::Scene* scene = gameObject().scene();
    engine::SceneManager::LoadScene(scene ? scene->name() : std::string("World"));
}

void WorldGame::NewMaze() {
    // Drawn after this round's play, so each round leads to a maze of its own.
    Restart(static_cast<std::uint32_t>(engine::Random::Range(1, 999999)));
}

void WorldGame::Retry() { Restart(m_seed); }

void WorldGame::Pause() {
    // Only a running round can pause, so a win or loss panel is not replaced and a maze still
    // building keeps its own state.
    if (m_state != State::Playing) return;
    m_state = State::Paused;
    engine::Time::SetTimeScale(0.0f);
    ShowOnly(pausePanel.get());
}

void WorldGame::Resume() {
    // Without this test a stray call after the end would set time running again and hide the
    // result panel.
    if (m_state != State::Paused) return;
    m_state = State::Playing;
    engine::Time::SetTimeScale(1.0f);
    ShowOnly(nullptr);
}

void WorldGame::RegisterKind() {
    engine::TypeRegistry::Instance()
        .Register<WorldGame>("WorldGame")
        .Field("maze", &WorldGame::maze)
        .Field("player", &WorldGame::player)
        .Field("hunter", &WorldGame::hunter)
        .Field("hunterNear", &WorldGame::hunterNear)
        .Field("hunterFar", &WorldGame::hunterFar)
        .Field("wanderers", &WorldGame::wanderers)
        .Field("roundLabel", &WorldGame::roundLabel)
        .Field("winPanel", &WorldGame::winPanel)
        .Field("losePanel", &WorldGame::losePanel)
        .Field("pausePanel", &WorldGame::pausePanel)
        .Field("winLabel", &WorldGame::winLabel)
        .Field("reach", &WorldGame::reach)
        .Method("NewMaze", &WorldGame::NewMaze)
        .Method("Retry", &WorldGame::Retry)
        .Method("Pause", &WorldGame::Pause)
        .Method("Resume", &WorldGame::Resume);
}
