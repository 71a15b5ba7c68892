// Level order of one art set: level numbers up to levelIdBeforeLoop load the template of the same
// number; later numbers walk shuffledLevels, which ShuffleLevels rebuilds in memory (never saved).
#pragma once

#include <vector>

#include "engine/core/Assets.h"

class LevelLoopingConfig : public eng::Asset {
    ENG_ASSET(LevelLoopingConfig)

    int levelIdBeforeLoop = 0;
    std::vector<int> excludeLevels;
    std::vector<int> shuffledLevels;

    // Refills shuffledLevels with 1..levelIdBeforeLoop minus excludeLevels in a random order drawn
    // from the game's random generator, and returns that same list (empty when nothing is left).
    std::vector<int>& ShuffleLevels();

    void Reflect(eng::FieldVisitor& v) override;
};
