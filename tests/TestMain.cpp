// The test runner: no display, no sound card, quiet console (log lines are still captured).
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/Log.h"

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (!std::getenv("PINHEIST_TEST_LOG")) eng::Log::SetConsoleEcho(false);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
