/*
 * Builds a random loop order by drawing level numbers without replacement from those not excluded.
 */
#include "core/LevelLoopingConfig.h"

#include <algorithm>

#include "engine/platform/Random.h"

std::vector<int>& LevelLoopingConfig::ShuffleLevels() {
    std::vector<int> candidates;
    for (int level = 1; level <= levelIdBeforeLoop; ++level) {
        if (std::find(excludeLevels.begin(), excludeLevels.end(), level) == excludeLevels.end())
            candidates.push_back(level);
    }
    shuffledLevels.clear();
    while (!candidates.empty()) {
        // The pick indexes candidates, so the code relies on Range leaving out its upper bound;
        // erasing the pick keeps a level from appearing twice.
        int pick = eng::Random::Range(0, static_cast<int>(candidates.size()));
        shuffledLevels.push_back(candidates[pick]);
        candidates.erase(candidates.begin() + pick);
    }
    return shuffledLevels;
}

void LevelLoopingConfig::Reflect(eng::FieldVisitor& v) {
    v("levelIdBeforeLoop", levelIdBeforeLoop);
    v("excludeLevels", excludeLevels);
    v("shuffledLevels", shuffledLevels);
}
