// The daily reward track, step 0 first.
#pragma once

#include <vector>

#include "core/GameTypes.h"
#include "engine/core/Assets.h"
#include "engine/render/DrawList.h"

struct DailyReward {
    DailyRewardType type = DailyRewardType::MONEY;
    // Coins paid; for an outfit step, the coins paid instead when the daily outfit is owned already.
    int amount = 0;

    void Reflect(eng::FieldVisitor& v);
};

class DailyRewardConfig : public eng::Asset {
    ENG_ASSET(DailyRewardConfig)

    std::vector<DailyReward> listDailyRewards;
    eng::AssetRef<eng::Sprite> moneyIcon;
    eng::AssetRef<eng::Sprite> skinIcon;

    void Reflect(eng::FieldVisitor& v) override;
};
