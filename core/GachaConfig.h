// The lucky-spin wheel: its slots in order, the daily spin allowances, and the stand-by prizes
// drawn in place of outfit or car slots once nothing of that kind is left to win.
#pragma once

#include <vector>

#include "core/GameTypes.h"
#include "engine/core/Assets.h"
#include "engine/render/DrawList.h"

struct GachaReward {
    GachaRewardType type = GachaRewardType::MONEY;
    int amountMin = 0;  // coin range of a money slot
    int amountMax = 0;
    float rateNormal = 0;  // weight for a free spin
    float rateAds = 0;     // weight for a video spin
    eng::AssetRef<eng::Sprite> image;

    void Reflect(eng::FieldVisitor& v);
};

class GachaConfig : public eng::Asset {
    ENG_ASSET(GachaConfig)

    std::vector<GachaReward> gachaRewardList;
    int maxRewardVideoToWatchEachDay = 3;
    int maxFreeVideoEachDay = 1;
    GachaReward rewardReplaceCharacterSkin;
    GachaReward rewardReplaceCarSkin;

    void Reflect(eng::FieldVisitor& v) override;
};
