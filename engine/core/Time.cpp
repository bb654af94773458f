/*
 * Reads and sets the frame times kept in the current engine's clock, holding no state of its own.
 * Setters check their value before storing it.
 */
#include "engine/core/Time.h"

#include <stdexcept>
#include <string>

#include "engine/core/Engine.h"

namespace engine {
namespace {
Engine::Clock& K() { return Engine::Current().clock(); }
}  // namespace

// Reads made inside a fixed step get the step's length here and the step's own clock from time(),
// so the two agree.
float Time::deltaTime() { return K().inFixedStep ? K().fixedDelta : K().delta; }
float Time::unscaledDeltaTime() { return K().unscaledDelta; }
float Time::fixedDeltaTime() { return K().fixedDelta; }
float Time::timeScale() { return K().timeScale; }
double Time::time() { return K().inFixedStep ? K().fixedTime : K().time; }
double Time::unscaledTime() { return K().unscaledTime; }
double Time::fixedTime() { return K().fixedTime; }
float Time::maximumDeltaTime() { return K().maxDelta; }
long long Time::frameCount() { return K().frame; }

void Time::SetFixedDeltaTime(float seconds) {
    // Written as a negated comparison so that NaN, which fails every ordering test, is rejected
    // too.
    if (!(seconds > 0)) throw std::invalid_argument("fixedDeltaTime must be above 0, not " + std::to_string(seconds));
    K().fixedDelta = seconds;
}

void Time::SetTimeScale(float scale) {
    if (!(scale >= 0)) throw std::invalid_argument("timeScale must be 0 or more, not " + std::to_string(scale));
    K().timeScale = scale;
}

void Time::SetMaximumDeltaTime(float seconds) {
    if (!(seconds > 0)) throw std::invalid_argument("maximumDeltaTime must be above 0, not " + std::to_string(seconds));
    K().maxDelta = seconds;
}

}  // namespace engine
