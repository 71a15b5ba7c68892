/*
 * Gives a field visitor the wheel's slots, daily limits and stand-by prizes by name.
 */
#include "core/GachaConfig.h"

void GachaReward::Reflect(eng::FieldVisitor& v) {
    v("type", type);
    v("amountMin", amountMin);
    v("amountMax", amountMax);
    v("rateNormal", rateNormal);
    v("rateAds", rateAds);
    v("image", image);
}

void GachaConfig::Reflect(eng::FieldVisitor& v) {
    v("gachaRewardList", gachaRewardList);
    v("maxRewardVideoToWatchEachDay", maxRewardVideoToWatchEachDay);
    v("maxFreeVideoEachDay", maxFreeVideoEachDay);
    // The stand-by prizes are whole GachaReward values, not indexes into gachaRewardList, so each
    // has its own type and amounts.
    v("rewardReplaceCharacterSkin", rewardReplaceCharacterSkin);
    v("rewardReplaceCarSkin", rewardReplaceCarSkin);
}
