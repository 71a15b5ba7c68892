// Frame time. Game time is real time scaled by the time scale; physics steps are a fixed 0.02 s
// of game time. During a physics step `deltaTime()` reads the fixed step.
#pragma once

#include <cstdint>

namespace eng {

class Time {
public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime() { return 0.02f; }
    static float timeScale();
    static void SetTimeScale(float s);
    // Game time and real time since start.
    static double time();
    static double unscaledTime();
    static int64_t frameCount();
    static bool inFixedStep();

private:
    friend class World;
};

}  // namespace eng
