// The lucky-spin wheel in the gameplay scene: the daily allowances, the weighted draw, the turn
// onto the drawn slot, the claim panel and what a claim pays, the video spin and the ways out.
#include <gtest/gtest.h>

#include "tests/gameplay/PlayingLevelTest.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/Fading.h"
#include "core/GachaConfig.h"
#include "core/GameBase.h"
#include "core/GameManager.h"
#include "core/ShopConfig.h"
#include "engine/audio/Audio.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/StateDump.h"
#include "engine/core/Time.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Random.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "services/AdManager.h"
#include "tests/support/HeadlessRun.h"
#include "ui/PopupLuckySpin.h"
#include "ui/UiManager.h"

namespace {

// The weights come in the order free spin, then video spin: Slot(MONEY, 1, 5) weighs 1 in a free
// draw and 5 in a video draw. Skin prizes leave both amounts at 0, since only coin prizes use
// them.
GachaReward Slot(GachaRewardType type, float rateNormal, float rateAds, int amountMin = 0,
                 int amountMax = 0) {
    GachaReward g;
    g.type = type;
    g.rateNormal = rateNormal;
    g.rateAds = rateAds;
    g.amountMin = amountMin;
    g.amountMax = amountMax;
    return g;
}

// Drives the real popup of the loaded scene by clicks and stepped frames. The three pointers are
// borrowed from the popup and stay null until SetUp has filled them. Tests edit the shared config
// in place and then call Show(), because the popup draws from currentGachaRewardList, its own
// working list, in which skin slots may have been replaced.
class PopupLuckySpinTest : public PlayingLevelTest {
protected:
    // The base SetUp has to run first, as it provides the scene that UiManager::Instance belongs
    // to. The fatal assertions end SetUp at the first missing piece, and googletest then skips the
    // test body, so no test runs on a null pointer.
    void SetUp() override {
        PlayingLevelTest::SetUp();
        ASSERT_TRUE(UiManager::Instance);
        spin_ = dynamic_cast<PopupLuckySpin*>(UiManager::Instance->popupLuckySpin.get());
        ASSERT_NE(spin_, nullptr);
        config_ = spin_->gachaConfig.get();
        shop_ = spin_->shopConfig.get();
        ASSERT_NE(config_, nullptr);
        ASSERT_NE(shop_, nullptr);
        // Tests index slots up to 7, and the rotation checks count on eight slots of 45 degrees
        // each.
        ASSERT_EQ(config_->gachaRewardList.size(), 8u);
        ASSERT_EQ(spin_->spinItems.size(), 8u);
        // As on the home screen: no level is being played, time runs at scale 1.
        GameManager::Instance->currentGameState = GameState::STOP;
        eng::Time::SetTimeScale(1);
        // A fixed date keeps the refill tests independent of the machine's own calendar. Day 26 is
        // the day number the first Show() stores.
        SetToday(2026, 12, 26);
        // Owning outfit 1 and car 1 gives the search for the first unowned skin a known start. The
        // 100 coins are the balance that later checks add prizes to.
        GameBase::SetOwnedSkin(1, true);
        GameBase::SetOwnedCarSkin(1, true);
        GameBase::SetTotalCoins(100);
    }
    void TearDown() override {
        // The override is static state of the clock, so it would outlive this test and set the
        // date for the next one.
        eng::Clock::ClearOverride();
        PlayingLevelTest::TearDown();
    }
    static void SetToday(int year, int month, int day) {
        eng::Clock::DateTime t;
        t.year = year, t.month = month, t.day = day, t.hour = 12;
        eng::Clock::SetOverride(t);
    }
    // Only slot `index` can be drawn, by either kind of spin.
    void OnlySlot(int index) {
        // Only gachaRewardList is changed. The stand-by prizes that replace skin slots carry
        // weights of their own, so a test that has them on the wheel must set those to zero as
        // well.
        for (size_t i = 0; i < config_->gachaRewardList.size(); ++i) {
            const float w = static_cast<int>(i) == index ? 1.0f : 0.0f;
            config_->gachaRewardList[i].rateNormal = w;
            config_->gachaRewardList[i].rateAds = w;
        }
    }
    AdManager* AddAdFacade() {
        auto* ads = eng::GameObject::Create("AdServices")->AddComponent<AdManager>();
        // Tests flip this flag to make a video available or not. The video button follows it on
        // the next stepped frame, not at once.
        ads->AdRewardIsLoaded = true;
        return ads;
    }
    static void GrantReward(AdManager* ads) {
        // The callback is invoked before the list is cleared, since clearing first would leave
        // nothing to call. Clearing afterwards means one video can grant only one reward. A test
        // that plays a video closed early does the clearing alone.
        ads->adsRewardCallback.Invoke();
        ads->adsRewardCallback.Clear();
    }
    // False means either that the reference is empty or that the button refused the click, as a
    // disabled one does. ASSERT_TRUE around it therefore checks that the button can be used too.
    static bool Click(const eng::Ref<CustomButton>& button) { return button && button->Click(); }
    // The cast drops the fraction of a frame, so one frame is added to cover the whole of s. A
    // wait can overrun by about one frame, which time-sensitive checks have to tolerate.
    void Seconds(float s) { Step(static_cast<int>(s / kFrame) + 1); }
    // Turns the wheel to its end and lets the prize pop in.
    void FinishSpin() {
        // Checked first because lastDraw() is dereferenced next. A failed assertion in this helper
        // leaves only the helper, and the calling test carries on.
        ASSERT_TRUE(spin_->IsSpinning());
        // A turn lasts as many seconds as it has full rounds, so a draw with 5 turns is given 5.6
        // seconds, the last 0.6 being for the prize to pop in.
        Seconds(static_cast<float>(spin_->lastDraw()->turns) + 0.6f);
        ASSERT_FALSE(spin_->IsSpinning());
    }
    bool PanelShown() const { return spin_->receiverRewardPanel->activeSelf(); }
    std::string Daily() const { return spin_->txtNumberSpinVideoLeft->text; }
    static int Count(const std::vector<std::string>& list, const std::string& item) {
        return static_cast<int>(std::count(list.begin(), list.end(), item));
    }

    PopupLuckySpin* spin_ = nullptr;
    GachaConfig* config_ = nullptr;
    ShopConfig* shop_ = nullptr;
};

// DrawSlot is static and takes the random number as an argument, so this test needs no scene and
// has exact results.
TEST(LuckySpinDraw, WalksTheWeightsOfItsSpinKindAndFallsBackToSlotZero) {
    using T = GachaRewardType;
    // The free weights 1, 1, 2 add up to 1, 2, 4 along the wheel. r = 2.01 passes the first two
    // sums and lands in slot 2. The video weights 5, 0, 1 add up to 5, 5, 6, so r = 5 already
    // stops at slot 0 and r = 5.5 skips the weightless slot 1.
    const std::vector<GachaReward> wheel = {Slot(T::MONEY, 1, 5), Slot(T::CHARACTER_SKIN, 1, 0),
                                            Slot(T::CAR_SKIN, 2, 1)};
    const std::vector<GachaReward> zeros = {Slot(T::MONEY, 0, 0), Slot(T::MONEY, 0, 0)};
    struct Case {
        const std::vector<GachaReward>* slots;
        bool ads;
        float r;
        int slot;
    } cases[] = {
        {&wheel, false, 0.0f, 0}, {&wheel, false, 1.0f, 0},  // a tie at a boundary: the earlier slot
        {&wheel, false, 1.5f, 1}, {&wheel, false, 2.0f, 1}, {&wheel, false, 2.01f, 2},
        {&wheel, false, 4.0f, 2}, {&wheel, false, 4.5f, 0},  // past every weight
        {&wheel, true, 5.0f, 0},  {&wheel, true, 5.5f, 2},   // video weights: 5, 0, 1
        {&zeros, false, 0.0f, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PopupLuckySpin::DrawSlot(*c.slots, c.ads, c.r), c.slot)
            << "r = " << c.r << (c.ads ? " (video)" : "");
}

// The refill compares today's day number with the stored one and ignores month and year. With 26
// stored, 26 January brings nothing, while 27 January sets the allowances to 1 free and 3 video
// spins.
TEST_F(PopupLuckySpinTest, AllowancesRefillOnlyOnAnotherDayOfTheMonth) {
    CustomButton& free = *spin_->btnSpinFree;
    eng::Log::ClearCapture();
    spin_->Show();  // first opening ever: the stored day is 0
    EXPECT_TRUE(eng::Log::Contains("spin UpdateContent"));
    EXPECT_TRUE(eng::Log::Contains("add spin"));
    EXPECT_EQ(GameBase::GachaSpinVideoTime(), 3);
    EXPECT_EQ(GameBase::GachaSpinFreeTime(), 1);
    EXPECT_EQ(GameBase::LastDayGetFreeSpin(), 26);
    EXPECT_EQ(Daily(), "DAILY 3/3");
    EXPECT_TRUE(free.interactable());
    EXPECT_TRUE(spin_->enableVideoBtn);

    // Both counts are emptied so that a refill can be seen. Left at 1 and 3, they would read the
    // same with or without one.
    GameBase::SetGachaSpinFreeTime(0);
    GameBase::SetGachaSpinVideoTime(0);
    struct Visit {
        int year, month, day;
        bool refilled;
    } visits[] = {{2027, 1, 26, false}, {2027, 1, 27, true}};  // the same day number a month on
    for (const Visit& v : visits) {
        SetToday(v.year, v.month, v.day);
        // Without clearing, the "add spin" line of an earlier opening would be found again and
        // hide a refill that did not happen.
        eng::Log::ClearCapture();
        spin_->Show();
        EXPECT_EQ(eng::Log::Contains("add spin"), v.refilled) << v.day;
        EXPECT_EQ(GameBase::GachaSpinFreeTime(), v.refilled ? 1 : 0);
        EXPECT_EQ(GameBase::GachaSpinVideoTime(), v.refilled ? 3 : 0);
        EXPECT_EQ(free.interactable(), v.refilled);
        EXPECT_EQ(spin_->enableVideoBtn, v.refilled);
        EXPECT_EQ(Daily(), v.refilled ? "DAILY 3/3" : "DAILY 0/3");
    }
    // Spins left over are not carried into a new day.
    GameBase::SetGachaSpinVideoTime(7);
    SetToday(2027, 1, 28);
    spin_->Show();
    // The count is set, not added to: 7 left over becomes 3, not 10.
    EXPECT_EQ(GameBase::GachaSpinVideoTime(), 3);
}

TEST_F(PopupLuckySpinTest, FreeSpinSpendsOnceTurnsOntoTheDrawAndPaysOnlyOnClaim) {
    // The range straddles a ten on purpose. Amounts from 95 to 99 round down to 90 and those from
    // 100 to 105 to 100, which is why the check on addMoney accepts both.
    config_->gachaRewardList[4] = Slot(GachaRewardType::MONEY, 1, 1, 95, 105);
    OnlySlot(4);
    spin_->Show();
    // Seeded just before the click, so the draw repeats from run to run. The checks below still
    // state ranges and do not depend on this seed.
    eng::Random::Seed(7);
    eng::Log::ClearCapture();
    // Drops the sounds played so far, so that the tick count at the end covers this spin alone.
    eng::Audio::DrainPlayed();
    ASSERT_TRUE(Click(spin_->btnSpinFree));
    EXPECT_FALSE(Click(spin_->btnSpinFree));  // a second tap lands on a disabled button
    // The allowance is spent at the click and not when the wheel stops, so leaving in the middle
    // of a turn does not give it back.
    EXPECT_EQ(GameBase::GachaSpinFreeTime(), 0);
    EXPECT_FALSE(spin_->enableVideoBtn);
    EXPECT_TRUE(eng::Log::Contains("randomRate: "));
    // OnlySlot leaves a single weight of 1, so that is the whole sum.
    EXPECT_TRUE(eng::Log::Contains(", sumRate: 1"));
    EXPECT_TRUE(eng::Log::Contains("indexInWheel: 4"));

    // Taken as a copy, so the later checks compare with the numbers of this draw even if the popup
    // changes lastDraw() meanwhile.
    const PopupLuckySpin::Draw draw = *spin_->lastDraw();
    EXPECT_EQ(draw.index, 4);
    EXPECT_GE(draw.turns, 4);
    EXPECT_LE(draw.turns, 7);
    // The offset stays inside the 45 degrees of one slot and keeps clear of both its edges, so the
    // wheel never stops on a border between two prizes.
    EXPECT_GE(draw.offset, 5);
    EXPECT_LE(draw.offset, 39);
    // For slot 4 with 5 turns and an offset of 20 this gives 180 + 1800 + 20 = 2000 degrees.
    EXPECT_FLOAT_EQ(draw.endRotation, 4 * 45.0f + draw.turns * 360.0f + draw.offset);
    char line[64];
    // The log line shows one decimal, so the expected text is formatted the same way; 2000 degrees
    // would read 2000.0.
    std::snprintf(line, sizeof line, "endRotation: (0.0, 0.0, %.1f)", static_cast<double>(draw.endRotation));
    EXPECT_TRUE(eng::Log::Contains(line)) << line;

    // Halfway through the time the wheel is halfway round (InOutSine), and it ticks per slot.
    Seconds(draw.turns / 2.0f);
    // Seconds() may run a frame past the half, and the wheel is fastest there, so the margin is 2
    // percent of the whole turn, or 40 degrees out of 2000.
    EXPECT_NEAR(spin_->WheelAngle(), draw.endRotation / 2, draw.endRotation * 0.02f);
    EXPECT_FALSE(PanelShown());
    // This waits for the full duration again although half has passed. The surplus does no harm,
    // because the panel stays up until the prize is claimed.
    FinishSpin();
    EXPECT_FLOAT_EQ(spin_->WheelAngle(), draw.endRotation);
    // The drawn slot is the one that stopped under the pointer.
    const eng::Rect tip = eng::RectTransform::FrameOf(spin_->wheelPointer.get()).ScreenBounds();
    int nearest = -1;
    float best = 1e9f;
    for (int i = 0; i < PopupLuckySpin::kSlotCount; ++i) {
        const eng::Rect r =
            eng::RectTransform::FrameOf(spin_->spinItems[static_cast<size_t>(i)].get()).ScreenBounds();
        // Distances run from centre to centre, so the sizes of the boxes play no part. This checks
        // the picture on screen independently of the index the draw reported.
        const float d = std::hypot(r.x + r.w / 2 - (tip.x + tip.w / 2), r.y + r.h / 2 - (tip.y + tip.h / 2));
        if (d < best) best = d, nearest = i;
    }
    EXPECT_EQ(nearest, 4);
    const std::vector<std::string> sounds = eng::Audio::DrainPlayed();
    // One tick sounds for each full 45 degrees: 2000 / 45 is 44.4, so 44 ticks. The cast drops the
    // slot that was only partly passed.
    EXPECT_EQ(Count(sounds, "click_on_button"), static_cast<int>(draw.endRotation / 45));
    EXPECT_EQ(Count(sounds, "reward"), 1);
    EXPECT_TRUE(eng::Log::Contains("spin complete!!"));
    ASSERT_TRUE(PanelShown());
    // The children of the icon are picked by position: 0 holds the coins, 1 the outfit and 2 the
    // car.
    EXPECT_TRUE(spin_->receiverRewardIcon->child(0)->activeSelf());
    EXPECT_NEAR(spin_->receiverRewardIcon->transform().localScale().x, 1.5f, 1e-4f);
    EXPECT_TRUE(spin_->addMoney == 90 || spin_->addMoney == 100) << spin_->addMoney;
    EXPECT_EQ(spin_->receiverRewardNumber->text, "+ " + std::to_string(spin_->addMoney));
    EXPECT_EQ(GameBase::TotalCoins(), 100);  // nothing before the claim
    EXPECT_FALSE(spin_->btnSpinFree->interactable());

    ASSERT_TRUE(Click(spin_->btnClaim));
    // addMoney keeps its value after the claim, so it can still be used for the expected balance
    // here and after the second claim.
    EXPECT_EQ(GameBase::TotalCoins(), 100 + spin_->addMoney);
    EXPECT_FALSE(PanelShown());
    EXPECT_FALSE(spin_->btnSpinFree->interactable());  // that was the one free spin of the day
    EXPECT_TRUE(spin_->enableVideoBtn);
    EXPECT_FLOAT_EQ(spin_->WheelAngle(), 0);
    // Called directly, because the button went away with the panel. The claim has to use up the
    // pending prize, or a repeated call would pay it twice.
    spin_->OnClickedBtnClaim();  // nothing pending any more
    EXPECT_EQ(GameBase::TotalCoins(), 100 + spin_->addMoney);
}

TEST_F(PopupLuckySpinTest, CoinPrizesRoundDownToTens) {
    struct Case {
        int min, max, paid;
    } cases[] = {{50, 50, 50}, {45, 45, 40}, {9, 9, 0}};
    // Equal bounds leave nothing to chance, so each row tests the rounding alone: 45 loses its
    // remainder of 5 and pays 40, and 9 has no full ten and pays 0.
    for (const Case& c : cases) {
        config_->gachaRewardList[0] = Slot(GachaRewardType::MONEY, 1, 1, c.min, c.max);
        OnlySlot(0);
        // The round before spent the free spin, and opening again on the same day does not refill
        // it.
        GameBase::SetGachaSpinFreeTime(1);
        GameBase::SetTotalCoins(0);
        spin_->Show();
        ASSERT_TRUE(Click(spin_->btnSpinFree));
        FinishSpin();
        ASSERT_TRUE(Click(spin_->btnClaim));
        EXPECT_EQ(GameBase::TotalCoins(), c.paid) << c.min << ".." << c.max;
    }
}

TEST_F(PopupLuckySpinTest, VideoSpinRunsOncePerGrantedVideoAfterATenthOfASecond) {
    AdManager* ads = AddAdFacade();
    ads->AdRewardIsLoaded = false;
    spin_->Show();
    // The button is brought up to date by a frame, so its state is read only after one has run.
    Step(1);
    EXPECT_FALSE(spin_->btnSpinByVideo->interactable());  // no video loaded: waiting
    EXPECT_TRUE(spin_->btnSpinByVideo->fetchIcon->activeSelf());
    ads->AdRewardIsLoaded = true;
    Step(1);
    ASSERT_TRUE(spin_->btnSpinByVideo->interactable());
    EXPECT_FALSE(spin_->btnSpinByVideo->fetchIcon->activeSelf());

    // A video closed early grants nothing and spends nothing.
    ASSERT_TRUE(Click(spin_->btnSpinByVideo));
    ads->adsRewardCallback.Clear();
    // The wait is longer than the tenth of a second between a grant and its spin, so a spin
    // started by mistake would show by now.
    Seconds(0.3f);
    EXPECT_EQ(GameBase::GachaSpinVideoTime(), 3);
    EXPECT_FALSE(spin_->IsSpinning());

    // Two taps before the video shows still pay one spin.
    ASSERT_TRUE(Click(spin_->btnSpinByVideo));
    ASSERT_TRUE(Click(spin_->btnSpinByVideo));
    // The second tap must not register the handler again. With two entries, one watched video
    // would start and charge two spins.
    EXPECT_EQ(ads->adsRewardCallback.Count(), 1u);
    eng::Log::ClearCapture();
    GrantReward(ads);
    // The two waits lie on either side of the 0.1 second delay: no turn yet after 0.05, but one
    // under way after another 0.07.
    Seconds(0.05f);
    EXPECT_FALSE(spin_->IsSpinning());
    Seconds(0.07f);
    EXPECT_TRUE(spin_->IsSpinning());
    // The log gives the count before it is spent, so it reads 3 while the stored value is already
    // 2.
    EXPECT_TRUE(eng::Log::Contains("GachaSpinVideoTime 3"));
    EXPECT_EQ(GameBase::GachaSpinVideoTime(), 2);
    EXPECT_EQ(GameBase::GachaSpinFreeTime(), 1);
    EXPECT_EQ(Daily(), "DAILY 2/3");
    EXPECT_TRUE(spin_->lastDraw()->isSpinWithAds);
    EXPECT_FALSE(ads->adsRewardCallback.Contains(spin_, "PopupLuckySpin::OnRewardCallback"));
    // Both buttons stay off while the wheel turns and the prize waits.
    Step(1);
    EXPECT_FALSE(spin_->btnSpinByVideo->interactable());
    // A video is still loaded here, so the icon follows the button being off, not only a missing
    // video.
    EXPECT_TRUE(spin_->btnSpinByVideo->fetchIcon->activeSelf());
    EXPECT_FALSE(spin_->btnSpinFree->interactable());
    FinishSpin();
    Step(1);
    EXPECT_FALSE(spin_->btnSpinByVideo->interactable());
    ASSERT_TRUE(Click(spin_->btnClaim));
    Step(1);
    EXPECT_TRUE(spin_->btnSpinByVideo->interactable());
    EXPECT_TRUE(spin_->btnSpinFree->interactable());

    // Opening twice and hiding once must leave no subscription behind. A second entry added by the
    // repeated Show() would survive the single Hide().
    spin_->Show();  // again while up
    spin_->Hide();
    EXPECT_FALSE(ads->updateVideoBtns.Contains(spin_, "PopupLuckySpin::UpdateVideoBtn"));
}

TEST_F(PopupLuckySpinTest, SkinPrizesGoToTheFirstUnownedAndStandByPrizesReplaceEmptyCatalogues) {
    // Skin ids start at 1 while list positions start at 0, so the size of a list is also its last
    // id.
    const int outfits = static_cast<int>(shop_->characterSkinList.size());
    const int cars = static_cast<int>(shop_->carSkinList.size());
    ASSERT_GE(cars, 3);
    // Outfit slot 1: the first outfit not owned, whatever its type, shown and worn on claim.
    GameBase::SetOwnedSkin(2, true);
    OnlySlot(1);
    spin_->Show();
    ASSERT_TRUE(Click(spin_->btnSpinFree));
    FinishSpin();
    // With ids 1 and 2 owned, the first free one sits at position 2 and has id 3, which the claim
    // then marks as owned and selected.
    EXPECT_EQ(spin_->characterSkinIndex, 2);
    eng::GameObject* outfitHolder = spin_->receiverRewardIcon->child(1);
    EXPECT_TRUE(outfitHolder->activeSelf());
    EXPECT_FALSE(spin_->receiverRewardNumber->gameObject()->activeSelf());
    ASSERT_GE(outfitHolder->childCount(), 1u);
    // The model is taken as the holder's last child. The count checked before keeps back() from
    // reading an empty list.
    EXPECT_NEAR(outfitHolder->children().back()->transform().localScale().x, 300.0f, 1e-3f);
    eng::Log::ClearCapture();
    ASSERT_TRUE(Click(spin_->btnClaim));
    EXPECT_TRUE(eng::Log::Contains("GET A SKIN!"));
    EXPECT_TRUE(GameBase::IsThisSkinOwned(3));
    EXPECT_EQ(GameBase::SelectingSkin(), 3);

    // Every outfit owned: both outfit slots show and pay the stand-by coins.
    for (int id = 1; id <= outfits; ++id)
        GameBase::SetOwnedSkin(id, true);
    spin_->Show();
    // Slots 1 and 5 are the outfit slots, and 3 and 7 the car slots. The amount is compared with
    // the stand-by entry to show which replacement was put in.
    for (int i : {1, 5}) {
        const GachaReward& drawn = spin_->currentGachaRewardList[static_cast<size_t>(i)];
        EXPECT_EQ(drawn.type, GachaRewardType::MONEY);
        EXPECT_EQ(drawn.amountMin, config_->rewardReplaceCharacterSkin.amountMin);
        EXPECT_TRUE(spin_->spinItems[static_cast<size_t>(i)]->FindChild("Amount")->activeSelf());
    }
    EXPECT_EQ(config_->gachaRewardList[1].type, GachaRewardType::CHARACTER_SKIN);  // the config stays

    // The last car left: claimed, the car slots turn into stand-by coins at once.
    for (int id = 1; id < cars; ++id)
        GameBase::SetOwnedCarSkin(id, true);
    OnlySlot(3);
    // OnlySlot(3) cannot reach these, because slots 1 and 5 now hold the stand-by prize with its
    // own weight, and the draw could land there. The video weight may stay, as this spin is a free
    // one.
    config_->rewardReplaceCharacterSkin.rateNormal = 0;  // the stand-by prizes weigh their own
    GameBase::SetGachaSpinFreeTime(1);
    spin_->Show();
    ASSERT_TRUE(Click(spin_->btnSpinFree));
    FinishSpin();
    EXPECT_EQ(spin_->carSkinIndex, cars - 1);
    EXPECT_TRUE(spin_->receiverRewardIcon->child(2)->activeSelf());
    eng::Log::ClearCapture();
    ASSERT_TRUE(Click(spin_->btnClaim));
    EXPECT_TRUE(eng::Log::Contains("GET A CAR!"));
    EXPECT_TRUE(GameBase::IsThisCarSkinOwned(cars));
    EXPECT_EQ(GameBase::SelectingCarSkin(), cars);
    // No Show() comes between the claim and this check, so the claim itself has to rebuild the
    // working list.
    for (int i : {3, 7}) {
        EXPECT_EQ(spin_->currentGachaRewardList[static_cast<size_t>(i)].type, GachaRewardType::MONEY);
        EXPECT_EQ(spin_->currentGachaRewardList[static_cast<size_t>(i)].amountMin,
                  config_->rewardReplaceCarSkin.amountMin);
    }
}

TEST_F(PopupLuckySpinTest, ExitMidSpinGoesHomeThroughTheFaderAndLeavesThePrizeUnpaid) {
    // With the home screen hidden first, seeing it later proves that the exit brought it back.
    UiManager::Instance->popupHome->Hide();
    spin_->Show();
    ASSERT_TRUE(Click(spin_->btnSpinFree));
    // A turn takes at least 4 seconds, so the exit falls in the middle of it.
    Seconds(1);
    ASSERT_TRUE(Click(spin_->btnExit));
    EXPECT_TRUE(spin_->IsShown());  // until the cover is complete
    Seconds(2);
    EXPECT_FALSE(spin_->IsShown());
    EXPECT_FALSE(spin_->IsSpinning());
    EXPECT_TRUE(UiManager::Instance->popupHome->IsShown());
    // The longest turn takes 7 seconds. A spin that had survived the exit would have ended by now
    // and opened the panel.
    Seconds(8);
    EXPECT_EQ(GameBase::TotalCoins(), 100);
    EXPECT_FALSE(PanelShown());

    spin_->Show();
    EXPECT_EQ(GameBase::GachaSpinFreeTime(), 0);
    EXPECT_FALSE(spin_->btnSpinFree->interactable());
    EXPECT_FALSE(spin_->IsSpinning());
    EXPECT_FLOAT_EQ(spin_->WheelAngle(), 0);
    // Reopening must not revive the abandoned prize either, so a direct claim leaves the balance
    // at 100.
    spin_->OnClickedBtnClaim();
    EXPECT_EQ(GameBase::TotalCoins(), 100);

    const nlohmann::json dump = eng::StateDump::Collect()["luckySpin"];
    EXPECT_EQ(dump["slots"].size(), 8u);
    EXPECT_EQ(dump["freeSpinsLeft"], 0);
    EXPECT_EQ(dump["spinning"], false);
    EXPECT_TRUE(dump["pendingReward"].is_null());
}

TEST(LuckySpinRoad, FreeAndVideoSpinsAreClaimedAndANewDayRefills) {
    // Each wait of 8 seconds outlasts the longest turn of 7. The four dumps are taken with the
    // free prize waiting, with the video prize waiting, after the second claim, and on the next
    // day.
    const std::string script = R"(date 2026-12-26T10:00:00
wait 2.5
click Canvas/PopupHome/BtnLuckySpin
wait 0.5
tap-object Canvas/PopupLuckySpin/Panel/BtnSpinFree
tap-object Canvas/PopupLuckySpin/Panel/BtnSpinFree
key escape
wait 8
dump
click Canvas/PopupLuckySpin/ClaimPanel/ClaimCard/BtnClaim
wait 1
click Canvas/PopupLuckySpin/Panel/BtnSpinByVideo
wait 1
ad watch
wait 0.5
wait 8
dump
click Canvas/PopupLuckySpin/ClaimPanel/ClaimCard/BtnClaim
wait 0.2
dump
key escape
wait 2
date 2026-12-27T10:00:00
click Canvas/PopupHome/BtnLuckySpin
wait 0.2
dump
)";
    const auto run =
        testsupport::RunHeadless(std::filesystem::path(testing::TempDir()) / "luckyspin-road", script);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    // The checks below pick dumps by position, so a missing one has to stop the test here.
    ASSERT_EQ(run.dumps.size(), 4u);
    const nlohmann::json& free = run.dumps[0]["luckySpin"];
    EXPECT_EQ(free["freeSpinsLeft"], 0);
    EXPECT_EQ(free["claimPanelShown"], true);
    EXPECT_EQ(free["lastDraw"]["video"], false);  // the back key pressed mid-spin left it turning
    // Read while the first prize is still unclaimed, so it is the balance before either claim has
    // paid.
    const int coins = run.dumps[0]["coins"].get<int>();

    const nlohmann::json& video = run.dumps[1]["luckySpin"];
    EXPECT_EQ(video["videoSpinsLeft"], 2);
    EXPECT_EQ(video["claimPanelShown"], true);
    EXPECT_EQ(video["lastDraw"]["video"], true);
    const std::vector<std::string> log = testsupport::LogTexts(run.dumps[1]);
    // Exactly one line each shows that one watched video was charged once and turned the wheel
    // once.
    EXPECT_EQ(std::count(log.begin(), log.end(), "GachaSpinVideoTime 3"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "spin complete!!"), 1);

    const nlohmann::json& claimed = run.dumps[2]["luckySpin"];
    EXPECT_EQ(claimed["claimPanelShown"], false);
    EXPECT_TRUE(claimed["pendingReward"].is_null());
    EXPECT_GE(run.dumps[2]["coins"].get<int>(), coins);  // a coin prize pays; a skin prize is worn

    const nlohmann::json& nextDay = run.dumps[3]["luckySpin"];
    EXPECT_EQ(nextDay["freeSpinsLeft"], 1);
    // Two video spins were left the day before, and the new day sets the count back to 3.
    EXPECT_EQ(nextDay["videoSpinsLeft"], 3);
    EXPECT_EQ(nextDay["lastDayGetFreeSpin"], 27);
    EXPECT_EQ(nextDay["shown"], true);
}

}  // namespace
