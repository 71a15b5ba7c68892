// Tuning of a game: the win award, the video multiplier, the camera offsets for tall screens and
// an optional level that replaces the numbered level in every game while a level is being tried out.
#pragma once

#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"

class GameConfig : public eng::Asset {
    ENG_ASSET(GameConfig)

    // When set, every game loads this level instead of the numbered one.
    eng::AssetRef<eng::GameObject> debugLevel;
    // Random coin award of a won level: WinningMoneyMin (inclusive) to WinningMoneyMax (exclusive).
    // A fresh asset carries 20 / 30, so authored content must set both.
    int WinningMoneyMax = 20;
    int WinningMoneyMin = 30;
    // Multiplier paid when the player watches a video on the win screen.
    int WinningMoneyMultipleAfterWatchVideo = 5;
    // Upward camera offsets: tall screens, and 16:9 screens.
    float iPhoneXCamPosY = 0.75f;
    float iPhone7PlusCamPosY = 0.5f;

    void Reflect(eng::FieldVisitor& v) override;
};
