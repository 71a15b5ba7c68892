// The daily reward in the gameplay scene: the day rule (equality of the day of the month, the
// restart after the seventh step, missed days), the tiles, free and video claims, the Daily
// outfit step and its coin fallback, the flying coins, leaving the screen; and a headless run
// that claims two days by moving the clock.
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/ui/UiShellTest.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/DailyRewardConfig.h"
#include "core/Fading.h"
#include "core/GameBase.h"
#include "core/GameManager.h"
#include "core/ShopConfig.h"
#include "engine/audio/Audio.h"
#include "engine/core/Assets.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "services/AnalyticsService.h"
#include "tests/support/HeadlessRun.h"
#include "ui/PopupDailyReward.h"

namespace {

// Drives the daily reward screen through the shell scene with the clock pinned, so the result of a
// claim depends only on the saved progress and the day a test sets. A test sets the day and the
// track first and calls Show after, because Show works out from both whether a step is open and
// redraws the tiles. Assertions then read the visible tile parts, the buttons, the saved values
// and the coins hanging under the popup. Recorded events, played sounds and log lines pile up in
// static storage, so a test empties them before the action it wants to count.
class PopupDailyRewardTest : public UiShellTest {
protected:
    void SetUp() override {
        UiShellTest::SetUp();
        eng::Platform::SetKind(eng::Platform::Kind::Android);  // analytics send only on a phone
        popup_ = dynamic_cast<PopupDailyReward*>(ui().popupDailyReward.get());
        // A fatal failure here makes gtest skip the test body, so the tests can use popup_ and
        // tiles 0 to 6 without checking them.
        ASSERT_NE(popup_, nullptr);
        ASSERT_EQ(popup_->dayItems.size(), 7u);
        // 5 March is the default day of every test that sets no other, which keeps results
        // independent of the date of the run.
        SetToday(5);
        // Between games: game time runs at scale 1.
        GameManager::Instance->currentGameState = GameState::STOP;
        eng::Time::SetTimeScale(1);
        // Events and sounds raised while the scene was built are thrown away, so later counts
        // cover only what the test itself does.
        AnalyticsService::Drain();
        eng::Audio::DrainPlayed();
    }
    // The clock override and the platform kind are static and outlive the fixture, so they are put
    // back here or the next test would inherit them.
    void TearDown() override {
        eng::Clock::ClearOverride();
        eng::Platform::SetKind(eng::Platform::Kind::Desktop);
        UiShellTest::TearDown();
    }

    // Only the day and the month vary; the year and the noon hour are fixed. SetToday(5) is 5
    // March, SetToday(5, 4) is 5 April.
    static void SetToday(int day, int month = 3) {
        eng::Clock::DateTime t;
        t.year = 2026, t.month = month, t.day = day, t.hour = 12;
        eng::Clock::SetOverride(t);
    }
    // Writes the saved progress directly. lastDay is a day of the month and index the zero-based
    // step claimed last, -1 for none: SetTrack(4, 1) on day 5 means two steps are done and the
    // third, index 2, is open. Show must follow for the screen to pick it up.
    static void SetTrack(int lastDay, int index) {
        GameBase::SetDailyRewardLastDayClaim(lastDay);
        GameBase::SetDailyRewardCurrentClaimedDayIndex(index);
    }
    // The visible parts of tile i, in a fixed order: "ChosingBg Icon CheckIcon NumTxt IcoMoney".
    std::string Parts(int i) const {
        // A part the tile lacks is skipped just like a hidden one, so the string alone cannot tell
        // the two apart. activeSelf ignores parents, so the answer does not depend on the popup
        // being visible.
        std::string out;
        for (const char* name : {"ChosingBg", "Icon", "CheckIcon", "NumTxt", "IcoMoney"}) {
            eng::GameObject* part = popup_->dayItems[i]->FindChild(name);
            if (part && part->activeSelf()) out += out.empty() ? name : std::string(" ") + name;
        }
        return out;
    }
    std::string Number(int i) const {
        // The search includes inactive objects, because the outfit tile keeps its amount in a
        // hidden NumTxt that is still checked. A tile without NumTxt would crash here.
        return popup_->dayItems[i]->FindChild("NumTxt")->GetComponentInChildren<eng::Text>(true)->text;
    }
    // A null reference counts as hidden.
    static bool Shown(const eng::Ref<CustomButton>& b) { return b && b->gameObject()->activeSelf(); }
    // Reads the record without emptying it, so counts add up until the next Drain.
    static int Events(const std::string& name) {
        int n = 0;
        for (const AnalyticsEvent& e : AnalyticsService::Recorded())
            n += e.name == name;
        return n;
    }
    // Empties the list of played sounds while counting, so a second call reports only sounds
    // played since the first.
    static int RewardSounds() {
        int n = 0;
        for (const std::string& clip : eng::Audio::DrainPlayed())
            n += clip == "reward";
        return n;
    }
    // Coins are recognised by their name prefix among the popup's direct children. Those already
    // marked for destruction may still be in the child list and are left out. The pointers are
    // raw: a coin that must be watched over several frames needs an eng::Ref.
    std::vector<eng::GameObject*> FlyingCoins() const {
        std::vector<eng::GameObject*> out;
        for (const auto& c : popup_->gameObject()->children())
            if (c->name().rfind("FxDailyCoin", 0) == 0 && !c->IsPendingDestroy()) out.push_back(c.get());
        return out;
    }
    // Maps the object's local origin to the screen, so objects under different parents can be
    // compared by distance.
    static eng::Vec2 ScreenPoint(eng::GameObject* g) {
        return eng::RectTransform::FrameOf(g).toScreen.Apply({0, 0});
    }
    // The loaded flag is set before the popup opens, since the video button cannot be clicked
    // while no video is loaded.
    AdManager* VideoReady() {
        AdManager* ads = AddAdFacade();
        ads->AdRewardIsLoaded = true;
        return ads;
    }

    PopupDailyReward* popup_ = nullptr;
};

// Sets no track, so this covers the saved values of a fresh install: no step claimed and step 0
// open.
TEST_F(PopupDailyRewardTest, FirstLaunchHighlightsDayOneAndOffersBothClaims) {
    AdManager* ads = AddAdFacade();
    popup_->Show();
    EXPECT_TRUE(popup_->_canClaim);
    EXPECT_TRUE(Shown(popup_->_btnClaimFree));
    EXPECT_TRUE(Shown(popup_->_btnClaimByVideo));
    EXPECT_FALSE(popup_->comeBackLabel->activeSelf());
    EXPECT_EQ(Parts(0), "ChosingBg Icon NumTxt");
    for (int i = 1; i < 6; ++i)
        EXPECT_EQ(Parts(i), "Icon NumTxt") << "tile " << i;
    EXPECT_EQ(Parts(6), "Icon") << "the outfit is still to be won: its avatar, no amount";
    EXPECT_EQ(Number(0), "100");
    // The amount of the outfit tile is filled in even while it is hidden behind the avatar; it is
    // what the step pays once the outfit is owned.
    EXPECT_EQ(Number(6), "600");
    EXPECT_TRUE(popup_->_isSkinAvaiable);
    // dailyIdx is a position in the outfit list, not an outfit number: position 5 holds outfit 6.
    EXPECT_EQ(popup_->dailyIdx, 5);

    EXPECT_EQ(Events("on_open_daily_reward"), 1);
    EXPECT_EQ(Events("on_new_daily_reward_day"), 1);
    EXPECT_EQ(CountLog("if (AdManager.Instance)"), 1);

    // The video button waits for a video, then offers it.
    Step(1);
    CustomButton& video = *popup_->_btnClaimByVideo;
    EXPECT_FALSE(video.interactable());
    EXPECT_TRUE(video.fetchIcon->activeSelf());
    ads->AdRewardIsLoaded = true;
    Step(1);
    EXPECT_TRUE(video.interactable());
    EXPECT_FALSE(video.fetchIcon->activeSelf());

    // The state dump counts steps from zero too, and says of the last tile what it would pay now,
    // which changes to coins once the outfit is owned.
    const nlohmann::json dump = eng::StateDump::Collect()["dailyReward"];
    EXPECT_EQ(dump["stepToClaim"], 0);
    EXPECT_EQ(dump["tiles"][6]["kind"], "CHARACTER_SKIN");
    EXPECT_EQ(dump["tiles"][6]["pays"], "outfit");

    popup_->Hide();
    // Hide must take the popup's handler off the ad manager's list, or a hidden screen would go on
    // reacting to video updates.
    EXPECT_FALSE(ads->updateVideoBtns.Contains(popup_, "PopupDailyReward::UpdateVideoBtn"));
}

// A claim is open when the saved day number differs from today's, whatever the month: a claim on 5
// March keeps 5 April closed. The saved index goes back to -1 only when a claim is open and the
// index is at the last step or past it, so 6 saved on day 4 restarts on day 5, while 6 saved on
// day 5 keeps its seven ticks.
TEST_F(PopupDailyRewardTest, TheDayRuleComparesOnlyTheDayOfTheMonth) {
    struct Case {
        const char* what;
        int lastDay, index, today, month;
        bool canClaim;
        int indexAfter;
    };
    const Case cases[] = {
        {"claimed today", 5, 2, 5, 3, false, 2},
        {"the same day number a month later", 5, 2, 5, 4, false, 2},
        {"the next day", 4, 2, 5, 3, true, 2},
        {"after missed days the track goes on", 1, 3, 20, 3, true, 3},
        {"after the seventh step the track restarts", 4, 6, 5, 3, true, -1},
        {"the seventh step claimed today stays ticked", 5, 6, 5, 3, false, 6},
        {"a damaged index restarts the track", 4, 11, 5, 3, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetTrack(c.lastDay, c.index);
        SetToday(c.today, c.month);
        // Emptied in each round, because an open day must log exactly one new-day event and a
        // closed day none.
        AnalyticsService::Drain();
        popup_->Show();
        EXPECT_EQ(popup_->_canClaim, c.canClaim);
        EXPECT_EQ(Shown(popup_->_btnClaimFree), c.canClaim);
        EXPECT_EQ(Shown(popup_->_btnClaimByVideo), c.canClaim);
        EXPECT_EQ(popup_->comeBackLabel->activeSelf(), !c.canClaim);
        EXPECT_EQ(GameBase::DailyRewardCurrentClaimedDayIndex(), c.indexAfter);
        EXPECT_EQ(Events("on_new_daily_reward_day"), c.canClaim ? 1 : 0);
        for (int i = 0; i < 7; ++i) {
            // The tiles follow from the index alone. With 3 and an open day, tiles 0 to 3 are
            // ticked and tile 4 is highlighted; with -1 nothing is ticked and tile 0 is
            // highlighted.
            const bool claimed = i <= c.indexAfter;
            const bool next = c.canClaim && i == c.indexAfter + 1;
            EXPECT_EQ(Parts(i).find("CheckIcon") != std::string::npos, claimed) << "tile " << i;
            EXPECT_EQ(Parts(i).find("ChosingBg") != std::string::npos, next) << "tile " << i;
        }
        popup_->Hide();
    }
    // Every refresh of an open day logs the new-day event again.
    SetTrack(4, 0);
    AnalyticsService::Drain();
    popup_->Show();
    popup_->Show();
    EXPECT_EQ(Events("on_new_daily_reward_day"), 2);
}

// The coins are paid at the moment of the claim and the flight is only for show: 40 + 100 is 140
// before the first coin has moved, and still 140 after the last one lands.
TEST_F(PopupDailyRewardTest, FreeClaimPaysOnceAndSendsThreeCoinsToTheBalance) {
    GameBase::SetTotalCoins(40);
    popup_->Show();
    eng::GameObject* from = popup_->dayItems[0]->FindChild("Icon");
    // Both ends of the flight are measured before the click, while the tile still shows its icon;
    // the claim hides it.
    const eng::Vec2 start = ScreenPoint(from);
    eng::GameObject* symbol = ui().totalMoneyText->gameObject()->parent()->FindChild("IconMoney");
    ASSERT_NE(symbol, nullptr);
    const eng::Vec2 end = ScreenPoint(symbol);

    ASSERT_TRUE(Click(popup_->_btnClaimFree.get()));
    // The handler is called directly because the first claim has already hidden the button. It has
    // to notice by itself that the step is taken, or the balance would be 240.
    popup_->OnClickedBtnClaimFree();  // a second tap on its way in
    EXPECT_EQ(GameBase::TotalCoins(), 140);
    EXPECT_EQ(GameBase::DailyRewardLastDayClaim(), 5);
    EXPECT_EQ(GameBase::DailyRewardCurrentClaimedDayIndex(), 0);
    EXPECT_FALSE(popup_->_canClaim);
    EXPECT_FALSE(Shown(popup_->_btnClaimFree));
    EXPECT_TRUE(popup_->comeBackLabel->activeSelf());
    EXPECT_EQ(Parts(0), "CheckIcon");
    EXPECT_EQ(Parts(1), "Icon NumTxt") << "tomorrow's step is not highlighted today";
    // One sound for two taps shows that the second one stopped before any of the claim's effects.
    EXPECT_EQ(RewardSounds(), 1);
    EXPECT_EQ(Events("on_click_x5_daily_reward"), 0);

    // One coin at once, the next ones 0.2 s apart, each gone after its 0.5 s flight.
    std::vector<eng::GameObject*> coins = FlyingCoins();
    ASSERT_EQ(coins.size(), 1u);
    // Held as a reference so that the check below can tell whether the coin still exists after the
    // waits, which a raw pointer cannot.
    eng::Ref<eng::GameObject> first(coins[0]);
    EXPECT_LT(std::hypot(ScreenPoint(coins[0]).x - start.x, ScreenPoint(coins[0]).y - start.y), 1.0f);
    // Coins start at 0, 0.2 and 0.4 s, so the waits look just after each start: two are up at 0.21
    // s and three at 0.41 s.
    Seconds(0.21f);
    EXPECT_EQ(FlyingCoins().size(), 2u);
    Seconds(0.2f);
    EXPECT_EQ(FlyingCoins().size(), 3u);
    EXPECT_EQ(popup_->CoinsFlying(), 3);
    ASSERT_TRUE(first);
    // At 0.41 s the first coin has used about four fifths of its 0.5 s flight, so it must be near
    // the end without having been removed. The limit of 35% of the path does not tie the test to
    // an exact motion curve.
    const eng::Vec2 nearEnd = ScreenPoint(first.get());
    EXPECT_LT(std::hypot(nearEnd.x - end.x, nearEnd.y - end.y),
              0.35f * std::hypot(start.x - end.x, start.y - end.y))
        << "the coin flies toward the coin symbol beside the balance";
    EXPECT_LT(first->transform().localScale().x, 1.0f);
    // This reaches 1.01 s. The third coin starts at 0.4 s and ends at 0.9 s, so nothing may be
    // left.
    Seconds(0.6f);
    EXPECT_EQ(FlyingCoins().size(), 0u);
    EXPECT_EQ(GameBase::TotalCoins(), 140);
    EXPECT_EQ(CountLog("", true), 0) << "no error line";
}

// Index 1 is claimed, so the step with index 2 is open: 200 coins, times five, is 1000. The tap
// only registers a handler; the payment waits for the granted reward and a short delay after it.
TEST_F(PopupDailyRewardTest, VideoClaimPaysFiveTimesAFifthOfASecondAfterTheReward) {
    SetTrack(4, 1);
    GameBase::SetTotalCoins(0);
    AdManager* ads = VideoReady();
    popup_->Show();
    // Drops the events of Show, so the only x5 event counted below comes from the claim.
    AnalyticsService::Drain();
    ASSERT_TRUE(Click(popup_->_btnClaimByVideo.get()));
    // A second registration would risk a second payment, so the exact 1000 below also covers the
    // double tap.
    popup_->OnClickedBtnClaimByVideo();  // tapped twice before the video covers the screen
    EXPECT_TRUE(ads->adsRewardCallback.Contains(popup_, "PopupDailyReward::OnRewardCallback"));
    GrantReward(ads);
    // Three frames let the reward reach the handler but are too short for the delay to run out.
    Step(3);
    EXPECT_EQ(GameBase::TotalCoins(), 0) << "the claim comes 0.1 s after the reward";
    Seconds(0.1f);
    EXPECT_EQ(GameBase::TotalCoins(), 1000) << "step 3 pays 200, five times";
    EXPECT_EQ(GameBase::DailyRewardCurrentClaimedDayIndex(), 2);
    ASSERT_EQ(Events("on_click_x5_daily_reward"), 1);
    const AnalyticsEvent& e = AnalyticsService::Recorded().back();
    EXPECT_EQ(e.name, "on_click_x5_daily_reward");
    // The parameter carries the zero-based index, so the third step is reported as 2.
    EXPECT_EQ(e.parameters, (std::vector<AnalyticsParameter>{{"claim-reward-day-", 2}}));
    // The handler removes itself after paying; if it stayed, it would run again with the next
    // granted video.
    EXPECT_FALSE(ads->adsRewardCallback.Contains(popup_, "PopupDailyReward::OnRewardCallback"));
    EXPECT_EQ(FlyingCoins().size(), 1u);
    EXPECT_EQ(RewardSounds(), 1);
}

// Closing a video early raises no callback, so the popup's handler stays registered. What prevents
// a double payment is that the handler checks whether the step is still open when it runs.
TEST_F(PopupDailyRewardTest, AVideoClosedEarlyLeavesTheStepClaimableAndNeverPaysItTwice) {
    GameBase::SetTotalCoins(0);
    AdManager* ads = VideoReady();
    popup_->Show();
    ASSERT_TRUE(Click(popup_->_btnClaimByVideo.get()));
    // The video is closed before its reward: nothing is raised and the step stays open.
    Seconds(0.5f);
    EXPECT_TRUE(popup_->_canClaim);
    EXPECT_EQ(GameBase::TotalCoins(), 0);
    // The free claim takes the step while the video handler is still waiting.
    ASSERT_TRUE(Click(popup_->_btnClaimFree.get()));
    EXPECT_EQ(GameBase::TotalCoins(), 100);
    // The handler left behind runs with the next granted video (asked for by any screen): today's
    // step is claimed already, so it pays nothing.
    GrantReward(ads);
    // Longer than the delay between reward and payment, so a late payment would show up in the
    // balance.
    Seconds(0.2f);
    EXPECT_EQ(GameBase::TotalCoins(), 100);
    EXPECT_EQ(GameBase::DailyRewardCurrentClaimedDayIndex(), 0);
    EXPECT_EQ(Events("on_click_x5_daily_reward"), 0);
}

// The last step pays one thing or the other. An outfit not yet owned is given and put on, with no
// coins even after a video; an owned one is replaced by 600 coins, or 600 times five, 3000, for a
// video.
TEST_F(PopupDailyRewardTest, TheOutfitStepGivesTheDailyOutfitOnceThenItsCoins) {
    struct Case {
        const char* what;
        bool ownedBefore, byVideo;
        int coinsPaid;
    };
    const Case cases[] = {
        {"free, outfit to win", false, false, 0},
        {"video, outfit to win: the outfit only", false, true, 0},
        {"free, outfit owned", true, false, 600},
        {"video, outfit owned", true, true, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetTrack(4, 5);
        // Written in both directions because saved values carry over between rounds: the first
        // round wins outfit 6, and the second needs it unowned again.
        GameBase::SetOwnedSkin(6, c.ownedBefore);
        // Starting from outfit 1 makes it visible whether the claim changed what is worn.
        GameBase::SetSelectingSkin(1);
        GameBase::SetTotalCoins(0);
        AdManager* ads = c.byVideo ? VideoReady() : nullptr;
        eng::Log::ClearCapture();
        AnalyticsService::Drain();
        popup_->Show();
        EXPECT_EQ(popup_->_isSkinAvaiable, !c.ownedBefore);
        EXPECT_EQ(Parts(6), c.ownedBefore ? "ChosingBg NumTxt IcoMoney" : "ChosingBg Icon");
        if (c.byVideo) {
            ASSERT_TRUE(Click(popup_->_btnClaimByVideo.get()));
            GrantReward(ads);
            // Slightly more than the 0.1 s between the granted reward and the claim.
            Seconds(0.12f);
        } else {
            ASSERT_TRUE(Click(popup_->_btnClaimFree.get()));
        }
        EXPECT_EQ(GameBase::TotalCoins(), c.coinsPaid);
        EXPECT_TRUE(GameBase::IsThisSkinOwned(6));
        // Winning the outfit also puts it on. The coin fallback leaves the player's own choice
        // alone.
        EXPECT_EQ(GameBase::SelectingSkin(), c.ownedBefore ? 1 : 6);
        EXPECT_EQ(CountLog("GET CHARACTER_SKIN!!"), c.ownedBefore ? 0 : 1);
        EXPECT_EQ(GameBase::DailyRewardCurrentClaimedDayIndex(), 6);
        EXPECT_EQ(Parts(6), "CheckIcon");
        EXPECT_EQ(Events("on_click_x5_daily_reward"), c.byVideo ? 1 : 0);
        // Gives a coin effect the chance to start before checking that there is none.
        Step(2);
        EXPECT_TRUE(FlyingCoins().empty()) << "the outfit step never sends coins flying";
        popup_->Hide();
        // The facade is removed at once, so that the next video round works with its own and not
        // with a leftover one.
        if (ads) eng::DestroyImmediate(ads->gameObject());
    }
}

// The tile has two ways to picture the outfit, and exactly one may be on: the image when the
// avatar sprite exists, otherwise a model placed under the Avatar holder.
TEST_F(PopupDailyRewardTest, TheOutfitTileShowsTheAvatarElseTheOutfitsModel) {
    for (const bool withAvatar : {true, false}) {
        SCOPED_TRACE(withAvatar ? "avatar sprite" : "no avatar sprite");
        // A copy is changed and handed to the popup, so the shared catalogue keeps its avatar for
        // other users.
        auto shop = std::make_shared<ShopConfig>(*popup_->shopConfig.get());
        if (!withAvatar) shop->characterSkinList[5].avatar.Reset(nullptr, "");
        popup_->shopConfig.Reset(shop, withAvatar ? "AvatarShop" : "NoAvatarShop");
        popup_->Show();
        eng::GameObject* icon = popup_->dayItems[6]->FindChild("Icon");
        auto* image = icon->GetComponent<eng::Image>();
        eng::GameObject* holder = icon->FindChild("Avatar");
        EXPECT_EQ(image->enabled(), withAvatar);
        EXPECT_EQ(holder->activeSelf(), !withAvatar);
        if (withAvatar) {
            ASSERT_TRUE(image->sprite.get());
            EXPECT_EQ(image->sprite.get()->name, "Avatar_Outfit_6");
        } else {
            // Exactly one child: the model is there, and it was not added twice.
            ASSERT_EQ(holder->childCount(), 1u) << "the outfit's model stands in";
            EXPECT_EQ(CountLog("not found!", true), 0);
        }
        popup_->Hide();
    }
}

// Claims on days 1 to 8 without touching the saved track, so each day builds on what the previous
// claim stored. The total is 1400 after six days, unchanged on day 7 when the outfit is won, and
// 1500 on day 8, when the track has started again.
TEST_F(PopupDailyRewardTest, EightDaysInARowRunTheTrackAndStartItAgain) {
    GameBase::SetTotalCoins(0);
    int expected = 0;
    const int pays[] = {100, 150, 200, 250, 300, 400, 0, 100};  // the outfit is won on day 7
    for (int day = 1; day <= 8; ++day) {
        SCOPED_TRACE(day);
        SetToday(day);
        popup_->Show();
        ASSERT_TRUE(popup_->_canClaim);
        // Steps count from zero and wrap after seven: day 7 gives 6 and day 8 gives 0 again.
        EXPECT_EQ(popup_->StepToClaim(), (day - 1) % 7);
        ASSERT_TRUE(Click(popup_->_btnClaimFree.get()));
        expected += pays[day - 1];
        EXPECT_EQ(GameBase::TotalCoins(), expected);
        EXPECT_EQ(GameBase::DailyRewardCurrentClaimedDayIndex(), (day - 1) % 7);
        // Opening again the same day shows the track without buttons.
        popup_->Show();
        EXPECT_FALSE(popup_->_canClaim);
        EXPECT_FALSE(Shown(popup_->_btnClaimFree));
        // The last coin lands 0.9 s after the claim, so one second ends the flight before the
        // screen is hidden.
        Seconds(1.0f);
        popup_->Hide();
    }
    EXPECT_TRUE(GameBase::IsThisSkinOwned(6));
    // Tile 0 is left out because day 8 has just claimed it.
    for (int i = 1; i < 7; ++i)
        EXPECT_EQ(Parts(i).find("CheckIcon"), std::string::npos) << "the new week unticks tile " << i;
}

// Both ways out must behave the same: straight to the home screen, with the flying coins removed
// and the already paid balance kept.
TEST_F(PopupDailyRewardTest, LeavingDuringTheCoinsGoesHomeAtOnceWithoutAFade) {
    for (const bool byBackKey : {false, true}) {
        SCOPED_TRACE(byBackKey ? "back key" : "close button");
        // 0 is never a day of the month, so the claim is open in both rounds although the first
        // one claims today's step.
        SetTrack(0, -1);
        GameBase::SetTotalCoins(0);
        eng::Log::ClearCapture();
        // The other popups are hidden first, so that PopupHome in the list below can only come
        // from leaving the screen.
        ui().popupInGame->Hide();
        ui().popupHome->Hide();
        popup_->Show();
        ASSERT_TRUE(Click(popup_->_btnClaimFree.get()));
        // Only the first coin is in the air at 0.1 s; two more are still due when the screen is
        // left.
        Seconds(0.1f);
        ASSERT_EQ(FlyingCoins().size(), 1u);
        if (byBackKey) {
            // Press and release are both queued before the frames run, like a short tap on the
            // key.
            eng::Input::InjectKeyDown(eng::Key::Escape);
            eng::Input::InjectKeyUp(eng::Key::Escape);
            Step(2);
        } else {
            ASSERT_TRUE(Click(popup_->btnExit.get()));
        }
        EXPECT_EQ(VisiblePopups(), nlohmann::json::array({"PopupHome"}));
        EXPECT_FALSE(Fading::Instance->IsCovering()) << "no screen fade";
        EXPECT_TRUE(FlyingCoins().empty()) << "the coins in the air go with the screen";
        // Runs past the moments when the remaining coins would have started and landed, so a
        // delayed step working on removed objects would show up in the error log.
        Seconds(1.0f);
        EXPECT_EQ(CountLog("", true), 0) << "no error line";
        EXPECT_EQ(GameBase::TotalCoins(), 100);
        // Back again the same day: no claim, no coins left over.
        popup_->Show();
        EXPECT_FALSE(popup_->_canClaim);
        EXPECT_TRUE(FlyingCoins().empty());
        popup_->Hide();
    }
}

// Missing content must be reported once and worked around, with the claim still paying.
TEST_F(PopupDailyRewardTest, BrokenContentGetsClearErrorsInsteadOfACrash) {
    // A coin tile without its Icon, and a catalogue without a Daily outfit.
    eng::DestroyImmediate(popup_->dayItems[0]->FindChild("Icon"));
    auto shop = std::make_shared<ShopConfig>(*popup_->shopConfig.get());
    // The outfit is found by its Daily type, not by its position, so retyping the entries is
    // enough to make the catalogue lack one.
    for (CharacterSkin& outfit : shop->characterSkinList)
        if (outfit.type == ChracterSkinType::Daily) outfit.type = ChracterSkinType::Normal;
    popup_->shopConfig.Reset(shop, "NoDailyShop");
    // Opens the last step, the one that depends on the Daily outfit.
    SetTrack(4, 5);
    GameBase::SetTotalCoins(0);
    popup_->Show();
    EXPECT_EQ(CountLog("the coin tile 'Day1' has no Icon", true), 1);
    EXPECT_EQ(CountLog("the catalogue has no Daily outfit", true), 1);
    EXPECT_FALSE(popup_->_isSkinAvaiable);
    // The tile looks the same as when the outfit is owned: the amount with the coin symbol instead
    // of the avatar.
    EXPECT_EQ(Parts(6), "ChosingBg NumTxt IcoMoney");
    ASSERT_TRUE(Click(popup_->_btnClaimFree.get()));
    EXPECT_EQ(GameBase::TotalCoins(), 600) << "without a Daily outfit the step pays its coins";
    EXPECT_EQ(GameBase::SelectingSkin(), 1);
}

// The real game, headless: claim day 1, tap CLAIM again and press back during the coins, come
// back the same day (nothing to claim), then claim day 2 on the next day.
TEST(PopupDailyRewardRunTest, ClaimsOneDayAtATimeAsTheDateMoves) {
    namespace fs = std::filesystem;
    // The process id keeps test processes running at the same time out of each other's folder, and
    // clearing it first removes leftovers of an earlier run with the same id.
    const fs::path dir = fs::temp_directory_path() / ("pinheist-daily-" + std::to_string(getpid()));
    fs::remove_all(dir);
    // Each dump command adds one entry to r.dumps, in script order. The second tap uses screen
    // coordinates because the claim button is hidden after the first one and can no longer be
    // addressed by its path.
    const auto r = testsupport::RunHeadless(dir,
                                            "date 2026-03-05T10:00:00\n"
                                            "wait 3.5\n"
                                            "click Canvas/PopupHome/BtnDailyReward\n"
                                            "wait 0.5\n"
                                            "dump\n"
                                            "tap-object Canvas/PopupDailyReward/Panel/BtnClaim\n"
                                            "tap 320 1609\n"
                                            "key escape\n"
                                            "dump\n"
                                            "wait 0.5\n"
                                            "click Canvas/PopupHome/BtnDailyReward\n"
                                            "wait 0.5\n"
                                            "dump\n"
                                            "click Canvas/PopupDailyReward/Panel/BtnExit\n"
                                            "date 2026-03-06T09:00:00\n"
                                            "click Canvas/PopupHome/BtnDailyReward\n"
                                            "wait 0.5\n"
                                            "click Canvas/PopupDailyReward/Panel/BtnClaim\n"
                                            "wait 1\n"
                                            "dump\n");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    // The count is checked before the four entries are read by index; adding or removing a dump in
    // the script shifts them all.
    ASSERT_EQ(r.dumps.size(), 4u);
    const auto &open = r.dumps[0], &claimed = r.dumps[1], &sameDay = r.dumps[2], &nextDay = r.dumps[3];

    EXPECT_EQ(open["dailyReward"]["stepToClaim"], 0);
    EXPECT_EQ(open["popups"], nlohmann::json::array({"PopupDailyReward"}));
    // The second tap lands where CLAIM was.
    bool claimAtTap = false;
    // Checks the script itself: the point 320, 1609 must lie inside the button's rectangle, stored
    // as left, top or bottom edge, width and height. If the layout moved, the second tap would
    // miss and the single payment below would prove nothing.
    for (const auto& e : open["ui"])
        if (e["path"] == "Canvas/PopupDailyReward/Panel/BtnClaim") {
            const auto& rc = e["rect"];
            claimAtTap = rc[0] <= 320 && 320 <= rc[0].get<float>() + rc[2].get<float>() && rc[1] <= 1609 &&
                         1609 <= rc[1].get<float>() + rc[3].get<float>();
        }
    EXPECT_TRUE(claimAtTap);

    EXPECT_EQ(claimed["prefs"]["TTCS"], 100) << "two taps pay once";
    EXPECT_EQ(claimed["dailyReward"]["_canClaim"], false);
    EXPECT_EQ(claimed["dailyReward"]["tiles"][0]["claimed"], true);
    EXPECT_EQ(claimed["popups"], nlohmann::json::array({"PopupHome"})) << "back leaves for the home screen";
    EXPECT_EQ(claimed["dailyReward"]["coinsFlying"], 0) << "the coins went with the screen";

    EXPECT_EQ(sameDay["dailyReward"]["_canClaim"], false);
    // With nothing to claim the step is null, which keeps it apart from step 0.
    EXPECT_EQ(sameDay["dailyReward"]["stepToClaim"], nullptr);
    EXPECT_EQ(sameDay["prefs"]["TTCS"], 100);

    // Day 1 pays 100 and day 2 pays 150. The visit in between on the same day adds nothing.
    EXPECT_EQ(nextDay["prefs"]["TTCS"], 250);
    EXPECT_EQ(nextDay["dailyReward"]["DailyRewardCurrentClaimedDayIndex"], 1);
    EXPECT_EQ(nextDay["dailyReward"]["DailyRewardLastDayClaim"], 6);
    EXPECT_EQ(nextDay["dailyReward"]["coinsFlying"], 0);
    // Goes through the log of every dump, so an error from a middle stage counts even when the
    // final values are right.
    for (const auto& dump : r.dumps)
        for (const auto& line : dump["log"])
            if (line["text"].get<std::string>().find("Daily") != std::string::npos) {
                EXPECT_NE(line["level"], "error") << line["text"];
            }
    // Reached only when no ASSERT above has failed; otherwise the folder stays behind with the
    // files of the run.
    fs::remove_all(dir);
}

}  // namespace
