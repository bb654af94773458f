#pragma once
#include <cstdint>
#include <random>

#include <glm/vec3.hpp>

namespace engine {

// The engine's one random generator; seed it for repeatable runs.
class Random {
public:
    // The generator itself, for work spread over frames that must draw the same numbers as
    // it would in one go, whatever else draws in between.
    using State = std::mt19937;
    static State state();
    static void SetState(const State& state);
    static void InitState(std::uint32_t seed);
    // The seed of the last InitState (the generator's own start before any), so a game can show what replays a run.
    static std::uint32_t seed();
    // Uniform in [a, b], both ends included (the ends may be given in either order).
    static int Range(int a, int b);
    static float Range(float a, float b);
    static float value();  // [0, 1]
    static glm::vec3 insideUnitSphere();
};

}  // namespace engine
