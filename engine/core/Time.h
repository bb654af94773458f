#pragma once

namespace engine {

// Frame time of the current engine. Game time is frame time scaled by timeScale; unscaled
// time goes on counting while the time scale is 0. Inside a physics step deltaTime is the
// step length, as game code expects there.
class Time {
public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    static float timeScale();
    static void SetTimeScale(float scale);
    static double time();
    static double unscaledTime();
    static double fixedTime();
    // The longest frame game time accounts for; a longer one (a stall) counts as this long in
    // game time, while unscaled time counts all of it.
    static float maximumDeltaTime();
    static void SetMaximumDeltaTime(float seconds);
    static long long frameCount();
};

}  // namespace engine
