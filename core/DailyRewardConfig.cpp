/*
 * Names the fields of the daily track, its steps and its two icons, for a field visitor.
 */
#include "core/DailyRewardConfig.h"

void DailyReward::Reflect(eng::FieldVisitor& v) {
    v("type", type);
    v("amount", amount);
}

void DailyRewardConfig::Reflect(eng::FieldVisitor& v) {
    v("listDailyRewards", listDailyRewards);
    v("moneyIcon", moneyIcon);
    v("skinIcon", skinIcon);
}
