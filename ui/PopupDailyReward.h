// The daily reward: a seven-step track shown as seven day tiles. Once per calendar day the player
// claims the next step, free or five times the coins by a rewarded video. A step pays coins, or
// for the outfit step the first `Daily` outfit of the catalogue; once that outfit is owned (won
// here or anywhere else) the outfit step pays its coin amount instead. After the seventh step the
// track starts again; missed days never reset it.
//
// Day rule: a claim is open whenever the stored day of the last claim differs from today's day
// of the month (only equality counts: the same day number a month later is closed). Every refresh
// of an open day logs "on_new_daily_reward_day" and, when the seventh step was the last claimed,
// restarts the track at -1.
//
// Tiles (dayItems, step 0 first) are found by their direct children, each optional except "Icon"
// on a coin step: "ChosingBg" (highlight of the step to claim), "Icon" (the coin, or the outfit's
// avatar), "CheckIcon" (tick of a claimed step), "NumTxt" (holds the amount label) and
// "IcoMoney" (coin picture of an owned outfit step). When the outfit has no avatar sprite, its
// model stands in the "Icon"'s child "Avatar" (a PopupModelView).
//
// A coin step sends three coins flying from its tile to the coin symbol beside the balance
// ("IconMoney" beside UiManager.totalMoneyText); the outfit step never does.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/DailyRewardConfig.h"
#include "core/ShopConfig.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/routine/Routine.h"
#include "ui/CustomButton.h"
#include "ui/PopupBase.h"

class PopupDailyReward : public PopupBase {
    ENG_COMPONENT(PopupDailyReward)

    // Game seconds between a granted video and its claim.
    static constexpr float kVideoClaimDelay = 0.1f;
    // The track restarts after this step was the last claimed.
    static constexpr int kLastStepIndex = 6;
    // Coins paid by a video claim, in multiples of the step's amount.
    static constexpr int kVideoMultiplier = 5;
    // Flying coins of a coin step, the seconds between them and each one's flight.
    static constexpr int kFlyingCoins = 3;
    static constexpr float kCoinInterval = 0.2f;
    static constexpr float kCoinFlight = 0.5f;
    static constexpr float kCoinEndScale = 0.7f;
    static constexpr const char* kDumpSection = "dailyReward";

    // Steps (listDailyRewards) and the coin picture (moneyIcon).
    eng::AssetRef<DailyRewardConfig> dailyRewardConfig;
    // Day tiles, step 0 first.
    std::vector<eng::Ref<eng::GameObject>> dayItems;
    // A claim is allowed today.
    bool _canClaim = false;
    // Catalogue, for the Daily outfit.
    eng::AssetRef<ShopConfig> shopConfig;
    eng::Ref<CustomButton> _btnClaimFree;
    eng::Ref<CustomButton> _btnClaimByVideo;
    // The flying coin (an image) copied by the coin animation.
    eng::AssetRef<eng::GameObject> fxMoneyFlyPref;
    // The Daily outfit is still to be won.
    bool _isSkinAvaiable = true;
    // List index (0-based) of the Daily outfit; -1 when the catalogue has none.
    int dailyIdx = -1;

    // Layout: the close button, the line shown instead of the buttons once today's step is
    // claimed, the card that pops in, and the reference pixels kept clear around it (the coin
    // bar above).
    eng::Ref<CustomButton> btnExit;
    eng::Ref<eng::GameObject> comeBackLabel;
    eng::Ref<eng::GameObject> panel;
    float panelTopReserve = 230;
    float panelBottomReserve = 30;
    float panelSideReserve = 20;
    // Local scale of the outfit's model standing in for a missing avatar sprite.
    float avatarModelScale = 1.0f;

    void Reflect(eng::FieldVisitor& v) override;

    // Hides the popup (PopupBase), binds the buttons and registers the dump section.
    void OnCreate() override;
    void OnDestroy() override;
    void OnShowing() override;
    void OnShown() override;
    void OnHidden() override;

    void UpdateVideoBtn();
    // Day rule and tile display.
    void UpdateContent();
    bool IsSkinAvaiable();
    void OnClickedBtnClaimFree();
    void OnClickedBtnClaimByVideo();
    void OnRewardCallback();
    void ClaimReward(bool isX5Reward);
    void DoFxMoneyFly(int nLoop);
    void OnClickedBtnExit();
    // The back key leaves as the close button does.
    void OnBackKey() override { OnClickedBtnExit(); }

    // The step a claim now pays (index), or -1 when no claim is open.
    int StepToClaim() const;
    // Flying coins still on their way.
    int CoinsFlying() const;
    // The state shown in the runner's dumps.
    nlohmann::json DumpState() const;

private:
    eng::Routine CoroutineFxMoneyFly(int nLoop);
    void FlyOneCoin();
    int StepCount() const;
    void ShowAvatar(eng::GameObject* icon);
    void FitAndPopIn();

    eng::Runtime<eng::RoutineHandle> _flyRoutine;
    eng::Runtime<std::vector<eng::Ref<eng::GameObject>>> _flyingCoins;
    eng::Runtime<eng::Ref<eng::GameObject>> _avatarModel;
    eng::Runtime<float> _panelScale{1.0f};
};
