/*
 * Hands each tuning field, under its string key, to the field visitor that the engine passes in.
 */
#include "core/GameConfig.h"

void GameConfig::Reflect(eng::FieldVisitor& v) {
    v("debugLevel", debugLevel);
    v("WinningMoneyMax", WinningMoneyMax);
    v("WinningMoneyMin", WinningMoneyMin);
    v("WinningMoneyMultipleAfterWatchVideo", WinningMoneyMultipleAfterWatchVideo);
    v("iPhoneXCamPosY", iPhoneXCamPosY);
    v("iPhone7PlusCamPosY", iPhone7PlusCamPosY);
}
