// Frame time. Game time is real time scaled by the time scale; physics steps are a fixed 0.02 s
// of game time. During a physics step `deltaTime()` reads the fixed step.
//
// Pausing (SetPaused) stops game time the way a phone pauses an app behind a full-screen ad:
// from the next frame on, the frame's game time is 0, so no physics step runs and scaled tweens,
// animations and per-frame movement stand still, while unscaled time (and whatever runs on it)
// goes on. The time scale is kept and applies again when the pause ends.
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
    static void SetPaused(bool paused);
    static bool paused();
    // Game time and real time since start.
    static double time();
    static double unscaledTime();
    static int64_t frameCount();
    static bool inFixedStep();

private:
    friend class World;
};

}  // namespace eng
