// The lucky-spin wheel: eight prize slots, a daily allowance of free spins and of video spins.
//
// Opening the popup refills the allowances on a new day (a day of the month other than the one
// stored) and redraws the wheel: an outfit or car slot whose catalogue is fully owned shows, and
// pays, the configuration's stand-by coin prize instead. A spin spends its counter at once, draws
// a slot with the weights of its kind (free or video), turns the wheel 4 to 7 full turns onto
// it with InOutSine over as many seconds (a tick as each slot passes the pointer) and then shows
// the prize in the claim panel. Nothing is granted before Claim: closing the popup mid-spin or
// with the panel up leaves the counter spent and the prize unpaid.
//
//   draw   r uniform in [0, sum of weights]; walk the slots from 0: r <= weight → that slot,
//          else r -= weight; nothing drawn (or every weight 0) → slot 0
//   stop   slot i sits under the pointer after i × 45 + offset (5..39) degrees plus whole turns;
//          slot 0 is the wedge just clockwise of the pointer, the others follow clockwise
//
// A video spin starts 0.1 s after the ad facade grants the reward. Exit covers the screen with
// the fader, which hides the popup and prepares a new game (that shows the home screen).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/GachaConfig.h"
#include "core/ShopConfig.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Text.h"
#include "ui/CustomButton.h"
#include "ui/PopupBase.h"

class PopupLuckySpin : public PopupBase {
    ENG_COMPONENT(PopupLuckySpin)

    static constexpr int kSlotCount = 8;
    static constexpr float kSlotDegrees = 45.0f;
    // Seconds between the granted video and the video spin.
    static constexpr float kVideoSpinDelay = 0.1f;
    // Whole turns (also the seconds the wheel turns) and the stop offset inside the slot, both
    // inclusive.
    static constexpr int kMinTurns = 4, kMaxTurns = 7;
    static constexpr int kMinOffset = 5, kMaxOffset = 39;
    // Claim panel: the prize grows from 1.2 to 1.5 (InBack, 0.5 s); a coin amount from 1 to 1.5
    // over 5 s.
    static constexpr float kPrizeFromScale = 1.2f, kPrizeToScale = 1.5f, kPrizeSeconds = 0.5f;
    static constexpr float kAmountToScale = 1.5f, kAmountSeconds = 5.0f;
    // Model scales of the claim panel's outfit and car (its model views draw 1 pixel per unit).
    static constexpr float kOutfitPrizeScale = 300.0f, kCarPrizeScale = 150.0f;
    // The key of the popup's section in the runner's state dumps.
    static constexpr const char* kDumpSection = "luckySpin";

    eng::AssetRef<GachaConfig> gachaConfig;
    eng::Ref<CustomButton> btnSpinFree;
    eng::AssetRef<ShopConfig> shopConfig;
    eng::Ref<CustomButton> btnSpinByVideo;
    // A video spin may be started now.
    bool enableVideoBtn = false;
    // "DAILY {video spins left}/{video spins a day}".
    eng::Ref<eng::Text> txtNumberSpinVideoLeft;
    // The wheel; it turns about its z axis.
    eng::Ref<eng::GameObject> spinTable;
    // Slot pictures on the wheel, slot 0 first; each carries an Image.
    std::vector<eng::Ref<eng::GameObject>> spinItems;
    // Prize of the last spin until it is claimed.
    std::optional<GachaReward> _reward;
    eng::Ref<eng::GameObject> receiverRewardPanel;
    // Prize picture: child 0 the coin picture, child 1 the outfit model holder, child 2 the car
    // model holder.
    eng::Ref<eng::GameObject> receiverRewardIcon;
    eng::Ref<eng::Text> receiverRewardNumber;
    // Coins of the pending money prize.
    int addMoney = 0;
    // Catalogue list indices (0-based) of the pending outfit and car prizes.
    int characterSkinIndex = 0;
    int carSkinIndex = 0;
    // The wheel as drawn: gachaRewardList with the stand-by prizes put in.
    std::vector<GachaReward> currentGachaRewardList;

    // Layout and feedback (authored).
    eng::Ref<CustomButton> btnClaim;
    eng::Ref<CustomButton> btnExit;
    // Rocks as each slot passes it.
    eng::Ref<eng::GameObject> wheelPointer;
    // The wheel screen's content and the claim card, scaled down to fit short screens.
    eng::Ref<eng::GameObject> panel;
    eng::Ref<eng::GameObject> claimCard;
    // "NEW OUTFIT!" / "NEW CAR!" under an outfit or car prize; hidden for coins.
    eng::Ref<eng::Text> receiverRewardCaption;
    // Reference pixels kept clear above the content (coin bar, exit button) and below it.
    float panelTopReserve = 200;
    float panelBottomReserve = 30;

    void Reflect(eng::FieldVisitor& v) override;

    // Hides the popup (PopupBase), binds the buttons and registers the dump section.
    void OnCreate() override;
    void OnDestroy() override;
    void OnShowing() override;
    void OnHidden() override;

    // Raised every frame by the ad facade while the popup is shown.
    void UpdateVideoBtn();
    // Daily refill, then the wheel redraw.
    void UpdateContent();
    // List index of the first outfit (catalogue order) not owned, whatever its type; -1 if none.
    int GetAvaiableCharacterSkinIndex() const;
    // List index of the first car skin (catalogue order) not owned; -1 if none.
    int GetRandomCarSkinAvaiable() const;

    void OnClickBtnSpin();
    void OnClickBtnSpinWithAds();
    void OnRewardCallback();
    void Spin(bool isSpinWithAds);
    void OnClickedBtnClaim();
    void OnClickedBtnExit();
    // The back key leaves like Exit while the wheel is at rest; it is ignored while the wheel
    // turns or a prize waits for its claim, so a reflex press does not throw the prize away.
    void OnBackKey() override;

    // The slot drawn by `r` from the slots' weights (rateAds for a video spin, else rateNormal).
    static int DrawSlot(const std::vector<GachaReward>& slots, bool isSpinWithAds, float r);
    // "DAILY {0}/{1}".
    static std::string DailyText(int left, int perDay);

    // The wheel is turning.
    bool IsSpinning() const;
    // The wheel's angle in degrees, whole turns included (0 at rest).
    float WheelAngle() const { return *_angle; }

    // The last draw, for the dump and for tests.
    struct Draw {
        bool isSpinWithAds = false;
        int index = -1;
        float randomRate = 0, sumRate = 0;
        int turns = 0, offset = 0;
        float endRotation = 0;
    };
    const std::optional<Draw>& lastDraw() const { return *_lastDraw; }

private:
    // The video-spin step, run 0.1 s after the reward.
    void SpinWithAdsStep();
    void RefillAndButtons();
    void RedrawWheel();
    void ShowSlot(int i, const GachaReward& reward);
    void ShowPrize();
    // At rest at `degrees` (no tick), and turned there by the spin (ticking past slots).
    void SetWheelAngle(float degrees);
    void TurnWheelTo(float degrees);
    void TickPastSlots();
    void FitContent();
    // The claim card pops in from 0.85 of its fitted scale.
    void PopInClaimCard();
    void StopSpin();
    GachaConfig* Config() const;
    nlohmann::json DumpState() const;

    static constexpr float kCardPopFromScale = 0.85f, kCardPopSeconds = 0.3f;
    static inline eng::Ref<PopupLuckySpin> _dumpOwner;
    eng::Runtime<float> _claimCardScale{1.0f};
    eng::Runtime<float> _angle{0.0f};
    // The slot boundary count last heard at the pointer (floor of angle / 45).
    eng::Runtime<int> _tickedSlots{0};
    eng::Runtime<eng::TweenPtr> _spinTween;
    eng::Runtime<std::optional<Draw>> _lastDraw;
    // Outfit or car id each wheel slot's model holder shows (0: none), so redraws keep models.
    eng::Runtime<std::vector<int>> _slotModelIds;
};
