#include "engine/core/Random.h"

#include <random>
#include <utility>

namespace engine {
namespace {
std::mt19937& Gen() {
    static std::mt19937 gen(5489u);
    return gen;
}

// 24 random bits make every float in [0, 1] a multiple of 2^-24, with both ends reachable.
float Unit() { return static_cast<float>(Gen()() >> 8) / static_cast<float>((1u << 24) - 1); }
}  // namespace

namespace {
std::uint32_t g_seed = 5489u;  // the generator's own start
}

void Random::InitState(std::uint32_t seed) {
    g_seed = seed;
    Gen().seed(seed);
}

std::uint32_t Random::seed() { return g_seed; }

Random::State Random::state() { return Gen(); }

void Random::SetState(const State& state) { Gen() = state; }

int Random::Range(int a, int b) {
    if (a > b) std::swap(a, b);
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a) + 1;
    // Rejection keeps every value equally likely (no modulo bias).
    const std::uint64_t limit = (std::uint64_t{1} << 32) - ((std::uint64_t{1} << 32) % span);
    std::uint64_t r;
    do r = Gen()();
    while (r >= limit);
    return static_cast<int>(a + static_cast<std::int64_t>(r % span));
}

float Random::Range(float a, float b) {
    if (a > b) std::swap(a, b);
    return a + (b - a) * Unit();
}

float Random::value() { return Unit(); }

glm::vec3 Random::insideUnitSphere() {
    for (;;) {
        glm::vec3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (p.x * p.x + p.y * p.y + p.z * p.z <= 1.0f) return p;
    }
}

}  // namespace engine
