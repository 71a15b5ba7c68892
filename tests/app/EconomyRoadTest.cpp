// One player's road through the coin economy, headless and in one run of the game: buy an outfit
// with coins and play the next level in it, unlock a car by video, win holding three keys and
// play the chest room, spin the wheel free and by video, claim the daily reward on two days.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/HeadlessRun.h"

namespace {

const char* kRoad = R"road(date 2026-12-26T10:00:00
pref TTCS 300
pref CLTKY 3
wait 3.5
click Canvas/PopupHome/BtnSkinShop
wait 0.5
click Canvas/PopupSkinShop/Grid/TabClother/Pages/Page1/Outfit2/Action
click Canvas/PopupSkinShop/BtnTabCar
wait 1
click Canvas/PopupSkinShop/Grid/TabCar/Pages/Page1/Car3/Action
wait 1
ad watch
wait 0.5
dump
click Canvas/PopupSkinShop/TopBar/BtnBack
wait 3
dump
click Canvas/PopupHome/BtnPlay
wait 1.5
tap-object "Pin (1)"
wait 8.5
dump
tap-object "Chest (1)"
wait 0.3
tap-object "Chest (5)"
wait 0.3
tap-object "Chest (9)"
wait 0.5
click Canvas/PopupChestRoom/Panel/BelowPanel/BtnContinue
wait 0.5
dump
click Canvas/PopupEndGameWIN/Panel/BtnContinue
wait 2.5
click Canvas/PopupInGame/BtnBack
wait 3
click Canvas/PopupHome/BtnLuckySpin
wait 0.5
click Canvas/PopupLuckySpin/Panel/BtnSpinFree
wait 8
click Canvas/PopupLuckySpin/ClaimPanel/ClaimCard/BtnClaim
wait 1
click Canvas/PopupLuckySpin/Panel/BtnSpinByVideo
wait 1
ad watch
wait 8.5
dump
click Canvas/PopupLuckySpin/ClaimPanel/ClaimCard/BtnClaim
wait 0.5
click Canvas/PopupLuckySpin/BtnExit
wait 3
click Canvas/PopupHome/BtnDailyReward
wait 0.5
click Canvas/PopupDailyReward/Panel/BtnClaim
wait 1.5
click Canvas/PopupDailyReward/Panel/BtnExit
date 2026-12-27T10:00:00
click Canvas/PopupHome/BtnDailyReward
wait 0.5
click Canvas/PopupDailyReward/Panel/BtnClaim
wait 1.5
dump
)road";

int Pref(const nlohmann::json& dump, const char* key, int absent = 0) {
    return dump["prefs"].contains(key) ? dump["prefs"][key].get<int>() : absent;
}

}  // namespace

TEST(EconomyRoad, ShopChestRoomSpinAndDailyRewardInOneRun) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("pinheist-economy-" + std::to_string(getpid()));
    const testsupport::HeadlessRun r = testsupport::RunHeadless(dir, kRoad);
    fs::remove_all(dir);
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    ASSERT_EQ(r.dumps.size(), 6u);
    for (const auto& d : r.dumps)
        for (const auto& line : d["log"])
            EXPECT_NE(line["level"], "error") << line["text"];

    // The shop: outfit 2 bought with the whole balance and worn; car 3 unlocked by the video.
    const auto& shop = r.dumps[0];
    EXPECT_EQ(shop["coins"], 0);
    EXPECT_EQ(Pref(shop, "OWNED_SKIN2"), 1);
    EXPECT_EQ(Pref(shop, "CRRSKI"), 2);
    EXPECT_EQ(Pref(shop, "OWNED_CAR_SKIN3"), 1);
    EXPECT_EQ(Pref(shop, "CURRENT_CAR_SKIN"), 3);

    // Back through the fader: the level behind the home screen is rebuilt in the new outfit.
    const auto& home = r.dumps[1];
    EXPECT_EQ(home["popups"], nlohmann::json::array({"PopupHome"}));
    ASSERT_FALSE(home["characters"].empty());
    EXPECT_EQ(home["characters"][0]["name"], "MainCharacter_2(Clone)");

    // The win with three keys opens the chest room first; every held key is spent on it.
    const auto& room = r.dumps[2];
    EXPECT_EQ(room["popups"], nlohmann::json::array({"PopupChestRoom"}));
    EXPECT_EQ(room["chestRoom"]["tempKey"], 3);
    EXPECT_EQ(Pref(room, "CLTKY"), 0);

    // Three chests reveal the first three prizes of the sequence and pay them; then the win popup.
    const auto& win = r.dumps[3];
    EXPECT_EQ(win["popups"], nlohmann::json::array({"PopupEndGameWIN"}));
    int chestCoins = 0, opened = 0;
    for (const auto& b : win["chestRoom"]["buttons"])
        if (b["opened"] == true) {
            ++opened;
            if (b["held"]["type"] == "Money") chestCoins += b["held"]["amount"].get<int>();
        }
    EXPECT_EQ(opened, 3);
    EXPECT_GT(win["coins"].get<int>(), chestCoins);  // the chests, and the win award on top

    // The wheel: the free spin is spent and claimed, the video spin has drawn and waits for its claim.
    const auto& spin = r.dumps[4];
    EXPECT_EQ(Pref(spin, "CULEVL"), 2);
    EXPECT_EQ(spin["luckySpin"]["freeSpinsLeft"], 0);
    EXPECT_EQ(spin["luckySpin"]["lastDraw"]["video"], true);
    EXPECT_EQ(spin["luckySpin"]["claimPanelShown"], true);

    // Two days, two steps of the daily track.
    const auto& daily = r.dumps[5]["dailyReward"];
    EXPECT_EQ(daily["DailyRewardCurrentClaimedDayIndex"], 1);
    EXPECT_EQ(daily["DailyRewardLastDayClaim"], 27);
    EXPECT_EQ(daily["tiles"][0]["claimed"], true);
    EXPECT_EQ(daily["tiles"][1]["claimed"], true);
    EXPECT_EQ(daily["tiles"][2]["claimed"], false);
    EXPECT_GE(r.dumps[5]["coins"].get<int>(), spin["coins"].get<int>() + 100 + 150);
}
