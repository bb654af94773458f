#pragma once
#include <cstdint>

#include <glm/vec3.hpp>

namespace engine {

// The engine's one random generator; seed it for repeatable runs.
class Random {
public:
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
