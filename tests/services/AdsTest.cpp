// The ad facade and the mediation adapter on the authored AdServices object, over the ad SDK
// stand-in: pacing of interstitials, load retries, rewarded hand-outs, app-open chances,
// revenue reports and the full-screen placeholder's grip on input.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/GameBase.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/tween/Sequence.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "services/AdManager.h"
#include "services/AdMediationManager.h"
#include "services/AdSdk.h"
#include "services/AnalyticsManager.h"
#include "services/AnalyticsService.h"

using namespace eng;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Counts lines, not hits, since the capture was last cleared; a line holding the text twice counts
// once.
int CountLines(const std::string& needle) {
    return static_cast<int>(
        std::count_if(Log::Captured().begin(), Log::Captured().end(),
                      [&](const LogLine& l) { return l.text.find(needle) != std::string::npos; }));
}

class AdsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetStatics();
        auto services = Resources::LoadTemplate("AdServices");
        ASSERT_TRUE(services) << "AdServices template did not load";
        root = Instantiate(services.get());
        ads = root->GetComponent<AdManager>();
        adapter = root->GetComponent<AdMediationManager>();
        ASSERT_TRUE(ads && adapter);
        // The game reaches ads through the static Instance, so it must be the object created here
        // and not one left from an earlier test.
        ASSERT_EQ(AdManager::Instance.get(), ads);
        ASSERT_EQ(ads->adMediation.get(), adapter);
    }
    void TearDown() override { ResetStatics(); }
    static void ResetStatics() {
        Prefs::Close();
        Prefs::DeleteAll();
        // The analytics test switches the platform to a phone; these tests count on the desktop
        // kind.
        Platform::SetKind(Platform::Kind::Desktop);
        Log::ClearCapture();
    }

    void Step(int frames) {
        for (int i = 0; i < frames; ++i)
            world.Tick(kFrame);
    }
    // Rounds to whole frames: 0.2 s is 12 ticks and 1 s is 60.
    void Seconds(float s) { Step(static_cast<int>(s / kFrame + 0.5f)); }
    // SDK initialised and the first loads through.
    void StartUp() { Seconds(1.0f); }

    // What the end-game popup does: counts itself, then Continue subscribes a handler that
    // removes itself and goes on to the next level, and asks for an interstitial. Returns
    // whether an interstitial went on screen; it is watched to its end.
    bool EndGameContinue() {
        // The count rises by one per popup and stops at the number the pacing asks for.
        ads->waitingLevelCounToShowInterstitial =
            std::min(ads->waitingLevelCounToShowInterstitial + 1, GameBase::CountLevelWinShowAds());
        // The handler removes itself first, so a second raise could not advance the level again.
        ads->adsInterCallback.Add(this, "PopupEndGame::NextLevel", [this] {
            ads->adsInterCallback.Remove(this, "PopupEndGame::NextLevel");
            ++continued;
            GameBase::SetCurrentLevel(GameBase::CurrentLevel() + 1);
        });
        const int before = continued;
        // Either an interstitial goes up and the handler waits for its end, or the handler has to
        // run inside this call: no tick follows on the refused path.
        ads->ShowInter();
        const ShowingAd* s = AdSdk::Showing();
        const bool shown = s && s->format == AdFormat::Interstitial;
        if (shown) {
            EXPECT_EQ(continued, before) << "the level went on under the interstitial";
            EXPECT_TRUE(AdSdk::FinishShowing());
            // The ad's end is delivered through ticks, and only then does the handler run.
            Step(2);
        }
        EXPECT_EQ(continued, before + 1) << "the Continue handler must run exactly once";
        EXPECT_FALSE(ads->adsInterCallback.HasHandlers());
        return shown;
    }

    // Subscribes a reward handler for `owner` that removes itself, as the video buttons do.
    void AddReward(int& counter, const std::string& method) {
        // The counter's address serves as the owner, so it must outlive the subscription. The
        // method name is captured by value because the lambda outlives this call.
        ads->adsRewardCallback.Add(&counter, method, [this, &counter, method] {
            ads->adsRewardCallback.Remove(&counter, method);
            ++counter;
        });
    }

    World world;
    GameObject* root = nullptr;
    AdManager* ads = nullptr;
    AdMediationManager* adapter = nullptr;
    int continued = 0;
};

TEST_F(AdsTest, DefaultPacingSkipsLevelOneThenNeedsTwoPopupsAnd30Seconds) {
    StartUp();
    ASSERT_TRUE(adapter->IsInterReady());
    GameBase::SetCurrentLevel(1);
    Seconds(40);
    // This popup still counts as the first of the two needed, and its handler moves the game to
    // level 2, where the level 1 rule no longer applies.
    EXPECT_FALSE(EndGameContinue()) << "no interstitial on level 1";
    EXPECT_EQ(CountLines("Level must be passed since opening app first time: 1"), 1);
    Seconds(5);
    EXPECT_TRUE(EndGameContinue()) << "the second Continue after the start shows the first interstitial";
    EXPECT_EQ(ads->waitingLevelCounToShowInterstitial, 0);

    // After each one, two popups within 30 s are not enough ...
    Seconds(10);
    // One popup and 10 s since the last ad: both the count and the time fall short.
    EXPECT_FALSE(EndGameContinue());
    EXPECT_EQ(CountLines("Number of levels must pass: 1"), 1);
    Seconds(10);
    // Two popups but only 20 s: now just the time is missing. The next call comes after 31 s and
    // passes.
    EXPECT_FALSE(EndGameContinue());
    EXPECT_EQ(CountLines("Number of levels must pass: 0"), 1);
    Seconds(11);
    EXPECT_TRUE(EndGameContinue());
    // ... nor is one popup after 40 s.
    Seconds(40);
    EXPECT_FALSE(EndGameContinue());
    Seconds(1);
    EXPECT_TRUE(EndGameContinue());
    // Four of the seven calls were refused, yet three such lines are expected: the refusal on
    // level 1 has a line of its own.
    EXPECT_EQ(CountLines("Interstitial will not be shown. Time to wait: "), 3);
    EXPECT_EQ(continued, 7);
}

TEST_F(AdsTest, TimeGateAbove30SecondsNeverOpens) {
    // The waiting clock stops at kMaxWaitingTime, so a gate of 31 is out of reach however long the
    // game runs. Level 5 rules out the level 1 rule as the cause.
    GameBase::SetInterstitialTimeLevelCompleted(31);
    StartUp();
    GameBase::SetCurrentLevel(5);
    for (int i = 0; i < 6; ++i) {
        Seconds(45);
        EXPECT_FALSE(EndGameContinue()) << "popup " << i;
        EXPECT_FLOAT_EQ(ads->watingTimeToShowInterstitial, AdManager::kMaxWaitingTime);
    }
    EXPECT_EQ(continued, 6);
}

TEST_F(AdsTest, PacingPassedWithoutLoadedInterstitialResetsCountersAndContinuesOnce) {
    // Set before the first load starts, so no interstitial is ever ready in this test.
    AdSdk::SetFill(false);
    StartUp();
    ASSERT_FALSE(adapter->IsInterReady());
    GameBase::SetCurrentLevel(3);
    // One here plus the popup's own makes two, and 31 s passes the time gate, so the missing ad is
    // the only obstacle left.
    ads->waitingLevelCounToShowInterstitial = 1;
    Seconds(31);
    EXPECT_FALSE(EndGameContinue());
    EXPECT_EQ(ads->waitingLevelCounToShowInterstitial, 0);
    // The clock restarts although nothing was shown, so the player's next chance is paced as if an
    // ad had run.
    EXPECT_LT(ads->watingTimeToShowInterstitial, 1.0f);
    EXPECT_EQ(continued, 1);
}

TEST_F(AdsTest, FailedLoadsRetryAfter2To64SecondsAndASuccessResetsTheCount) {
    AdSdk::SetFill(false);
    // The times at which interstitial loads start: the first one at set-up, then seven retries.
    std::vector<double> starts;
    int seen = 0;
    // The waits add up to 190 s plus the load latencies; the limit of 400 s ends the loop if
    // retries stop coming.
    while (starts.size() < 8 && Time::time() < 400) {
        Step(1);
        // The request count is polled once per frame, so a start is seen up to a frame late; the
        // tolerance of two frames allows for that.
        if (AdSdk::LoadRequests(AdFormat::Interstitial) != seen) {
            seen = AdSdk::LoadRequests(AdFormat::Interstitial);
            starts.push_back(Time::time());
        }
    }
    ASSERT_EQ(starts.size(), 8u);
    // The wait doubles from 2 s and stays at 64 s: eight starts leave seven gaps, the last two
    // equal.
    const float expected[] = {2, 4, 8, 16, 32, 64, 64};
    for (size_t i = 1; i < starts.size(); ++i)  // each load takes its latency before it fails
        EXPECT_NEAR(starts[i] - starts[i - 1], AdSdk::kLoadLatency + expected[i - 1], 2 * kFrame) << i;
    for (float s : expected)
        EXPECT_GE(CountLines("interstitial failed to load: No fill (code 204); retrying in " +
                             std::to_string(static_cast<int>(s)) + " s"),
                  1);
    // Seven loads have failed; the eighth has just started and has no result yet.
    EXPECT_EQ(adapter->_retryAttempt, 7);

    // The load in flight now finds a fill.
    AdSdk::SetFill(true);
    Seconds(1);
    EXPECT_TRUE(adapter->IsInterReady());
    EXPECT_EQ(adapter->_retryAttempt, 0);
    // Longer than the longest wait of 64 s, so a rewarded retry still pending has come round too.
    Seconds(65);
    // The rewarded unit backs off the same way, on its own counter.
    EXPECT_GE(CountLines("rewarded video failed to load: No fill (code 204); retrying in 64 s"), 1);
    EXPECT_TRUE(adapter->IsRewardedReady());
    EXPECT_EQ(adapter->_rewardRetryAttempt, 0);
}

TEST_F(AdsTest, WatchedVideoRaisesEveryHandlerOnceAndEmptiesTheList) {
    StartUp();
    ASSERT_TRUE(ads->AdRewardIsLoaded);
    int skip = 0, bonus = 0, displayed = 0;
    std::vector<bool> claimed;
    AddReward(skip, "PopupInGame::OnRewardSkip");
    AddReward(bonus, "PopupEndGame::OnRewardBonus");
    // A handler that stays subscribed: the facade empties the list after the raise anyway.
    int sticky = 0;
    ads->adsRewardCallback.Add(&sticky, "Sticky::OnReward", [&sticky] { ++sticky; });
    // The first callback receives whether the reward was earned, the second runs once the ad is on
    // screen.
    adapter->ShowReward([&claimed](bool ok) { claimed.push_back(ok); }, [&displayed] { ++displayed; });
    ASSERT_NE(AdSdk::Showing(), nullptr);
    // Showing a video takes away the next app-open chance at once, before any event from the SDK.
    EXPECT_FALSE(adapter->canShowAppOpen);
    Step(1);
    EXPECT_EQ(displayed, 1);

    ASSERT_TRUE(AdSdk::FinishShowing());
    Step(2);  // hidden delivered; the hand-out waits 0.15 s of tween time
    EXPECT_EQ(skip + bonus + sticky, 0);
    // The flag still stands for the video just watched; it drops only with the hand-out.
    EXPECT_TRUE(ads->AdRewardIsLoaded);
    Seconds(0.2f);
    EXPECT_EQ(skip, 1);
    EXPECT_EQ(bonus, 1);
    EXPECT_EQ(sticky, 1);
    EXPECT_EQ(claimed, std::vector<bool>{true});
    EXPECT_FALSE(ads->adsRewardCallback.HasHandlers());
    EXPECT_FALSE(ads->AdRewardIsLoaded) << "the closed video is gone; the next one is loading";
    EXPECT_FALSE(adapter->isWatched);
    Seconds(1);
    ASSERT_TRUE(ads->AdRewardIsLoaded);

    // A second video nobody subscribed to raises nothing.
    ads->ShowVideo();
    ASSERT_TRUE(AdSdk::FinishShowing());
    Seconds(0.5f);
    // Still one call for each of the three handlers: even the one that never removes itself is
    // gone after the first grant.
    EXPECT_EQ(skip + bonus + sticky, 3);
}

TEST_F(AdsTest, AHandlerAddedAgainIsKeptOnceSoOneGrantPaysOnce) {
    StartUp();
    int win = 0, spin = 0;
    // Opened, closed early, asked for again: the same handler twice, and another button's.
    AddReward(win, "PopupEndGame::EndGameWinRewardCallback");
    // Both callbacks may be null when the caller only wants the video shown.
    adapter->ShowReward(nullptr, nullptr);
    ASSERT_TRUE(AdSdk::CloseShowing());
    // Gives the replacement video time to load; without it the ShowVideo below would have nothing
    // to show.
    Seconds(1.5f);
    AddReward(win, "PopupEndGame::EndGameWinRewardCallback");
    AddReward(spin, "PopupLuckySpin::OnReward");
    // Owner and method name together identify a handler: the repeated pair adds nothing, so two
    // remain out of three calls.
    EXPECT_EQ(ads->adsRewardCallback.Count(), 2u);
    ads->ShowVideo();
    ASSERT_TRUE(AdSdk::FinishShowing());
    Seconds(0.5f);
    EXPECT_EQ(win, 1);
    EXPECT_EQ(spin, 1) << "a handler left by another button still runs with the grant";
}

TEST_F(AdsTest, AFullScreenAdPausesGameTimeUntilItCloses) {
    StartUp();
    Time::SetTimeScale(1.15f);
    GameObject* tweenOwner = GameObject::Create("Delay");
    for (AdFormat format : {AdFormat::Rewarded, AdFormat::Interstitial}) {
        SCOPED_TRACE(AdFormatKey(format));
        ASSERT_TRUE(format == AdFormat::Rewarded ? adapter->IsRewardedReady() : adapter->IsInterReady());
        if (format == AdFormat::Rewarded)
            ads->ShowVideo();
        else
            adapter->ShowIntertitial(nullptr);
        ASSERT_NE(AdSdk::Showing(), nullptr);
        // The pause takes hold with a tick, so game time is sampled only after one has run.
        Step(1);
        bool fired = false;
        // At a scale of 1.15 this delay lasts about 5 frames; the 180 ticks behind the ad would
        // fire it many times over if game time ran.
        Tween::Sequence()
            ->AppendInterval(0.1f)
            .AppendCallback([&fired] { fired = true; })
            .SetLink(*tweenOwner);
        const double gameTime = Time::time();
        Seconds(3);
        EXPECT_TRUE(Time::paused());
        // Compared exactly: the clock must not move at all, not merely slow down.
        EXPECT_EQ(Time::time(), gameTime) << "game time stands still behind the ad";
        EXPECT_FALSE(fired) << "so do game-time delays";
        EXPECT_GT(AdSdk::Showing()->elapsed, 2.9f) << "the ad's own countdown runs on";
        ASSERT_TRUE(AdSdk::CloseShowing(true));
        Step(1);
        EXPECT_FALSE(Time::paused());
        EXPECT_GT(Time::time(), gameTime);
        EXPECT_FLOAT_EQ(Time::timeScale(), 1.15f) << "the time scale is kept";
        // The 12 ticks are enough for the whole 0.1 s delay, none of which had passed behind the
        // ad.
        Seconds(0.2f);
        EXPECT_TRUE(fired) << "and go on once it has closed";
        Seconds(1.5f);  // the next ad loads
    }
}

TEST_F(AdsTest, VideoClosedEarlyKeepsItsHandlerForTheNextReward) {
    StartUp();
    int skinShop = 0, luckySpin = 0;
    std::vector<bool> claimed;
    AddReward(skinShop, "PopupSkinShop::OnReward");
    adapter->ShowReward([&claimed](bool ok) { claimed.push_back(ok); }, nullptr);
    Seconds(3);  // part of the video
    // Unlike FinishShowing, this closes the video before it has earned its reward.
    ASSERT_TRUE(AdSdk::CloseShowing());
    Seconds(0.5f);
    // The caller's own callback hears false, while the facade's handlers are not raised and stay
    // subscribed.
    EXPECT_EQ(claimed, std::vector<bool>{false});
    EXPECT_EQ(skinShop, 0);
    EXPECT_TRUE(ads->adsRewardCallback.Contains(&skinShop, "PopupSkinShop::OnReward"));

    Seconds(1);
    AddReward(luckySpin, "PopupLuckySpin::OnReward");
    ads->ShowVideo();
    ASSERT_TRUE(AdSdk::FinishShowing());
    Seconds(0.5f);
    // One grant pays both: the handler left from the closed video and the one added afterwards.
    EXPECT_EQ(skinShop, 1);
    EXPECT_EQ(luckySpin, 1);
    EXPECT_FALSE(ads->adsRewardCallback.HasHandlers());
}

TEST_F(AdsTest, VideoWatchedToTheEndOfItsCountdownRewardsOnClose) {
    StartUp();
    int reward = 0;
    AddReward(reward, "PopupDailyReward::OnReward");
    ads->ShowVideo();
    Seconds(AdSdk::kRewardedSeconds + 0.5f);
    ASSERT_NE(AdSdk::Showing(), nullptr) << "a finished video waits for its close button";
    // The countdown alone marks the video as watched, while it is still on screen.
    EXPECT_TRUE(adapter->isWatched);
    // The same plain close as in the test above, but after the countdown it pays.
    ASSERT_TRUE(AdSdk::CloseShowing());
    Seconds(0.5f);
    EXPECT_EQ(reward, 1);
}

TEST_F(AdsTest, VideoThatFailsToDisplayReloadsAndKeepsTheHandler) {
    StartUp();
    int reward = 0;
    AddReward(reward, "PopupInGame::OnRewardSkip");
    AdSdk::SetDisplayFailure(true);
    // Taken before the attempt, so the difference counts only the reload the failure causes.
    const int loads = AdSdk::LoadRequests(AdFormat::Rewarded);
    ads->ShowVideo();
    Step(2);
    EXPECT_EQ(AdSdk::Showing(), nullptr);
    EXPECT_EQ(AdSdk::LoadRequests(AdFormat::Rewarded), loads + 1) << "reloaded at once";
    EXPECT_EQ(reward, 0);
    // The handler has not been paid, so it stays for the next video that does show.
    EXPECT_TRUE(ads->adsRewardCallback.HasHandlers());
    EXPECT_TRUE(ads->AdRewardIsLoaded) << "left as it was";
}

TEST_F(AdsTest, SecondInitialisedEventSetsUpNothingTwiceButReArmsAppOpen) {
    StartUp();
    ASSERT_TRUE(adapter->isInitialized);
    EXPECT_EQ(CountLines("AdMediation: ad SDK initialised"), 1);
    const int inter = AdSdk::LoadRequests(AdFormat::Interstitial);
    const int rewarded = AdSdk::LoadRequests(AdFormat::Rewarded);
    // Lowered by hand, so finding it raised again proves that the second event arrived and was
    // handled.
    adapter->canShowAppOpen = false;
    AdSdk::InitializeSdk();
    Seconds(1);
    EXPECT_TRUE(adapter->canShowAppOpen);
    EXPECT_EQ(CountLines("AdMediation: ad SDK initialised"), 1);
    EXPECT_EQ(CountLines("AdMediation: banner set up"), 1);
    EXPECT_EQ(AdSdk::LoadRequests(AdFormat::Interstitial), inter);
    EXPECT_EQ(AdSdk::LoadRequests(AdFormat::Rewarded), rewarded);
    for (AdFormatEvents* e : {&AdSdk::Interstitial(), &AdSdk::Rewarded()}) {
        // One listener after two initialised events: a second registration would deliver each SDK
        // event twice.
        EXPECT_EQ(e->OnAdLoadedEvent.listenerCount(), 1u);
        EXPECT_EQ(e->OnAdHiddenEvent.listenerCount(), 1u);
        EXPECT_EQ(e->OnAdRevenuePaidEvent.listenerCount(), 1u);
    }
    EXPECT_EQ(AdSdk::AppOpen().OnAdHiddenEvent.listenerCount(), 1u);
    EXPECT_EQ(AdSdk::Banner().OnAdRevenuePaidEvent.listenerCount(), 1u);
}

TEST_F(AdsTest, AppOpenAfterAnotherAdSkipsOneChance) {
    StartUp();
    // Nothing is loaded yet, so this return to the game can only request an ad, not show one.
    world.SendFocus(true);  // first return: starts the app-open load
    EXPECT_EQ(AdSdk::LoadRequests(AdFormat::AppOpen), 1);
    EXPECT_EQ(AdSdk::Showing(), nullptr);
    Seconds(1);

    ads->ShowVideo();
    ASSERT_TRUE(AdSdk::FinishShowing());
    Seconds(0.5f);
    world.SendFocus(true);
    EXPECT_EQ(AdSdk::Showing(), nullptr) << "the chance right after a video is skipped";
    // The skipped chance raises the flag again, so exactly one return is lost and the next one
    // shows the ad.
    EXPECT_TRUE(adapter->canShowAppOpen);
    world.SendFocus(false);
    world.SendFocus(true);
    ASSERT_NE(AdSdk::Showing(), nullptr);
    EXPECT_EQ(AdSdk::Showing()->format, AdFormat::AppOpen);
    ASSERT_TRUE(AdSdk::CloseShowing());
    Step(2);
    // One load came from the first return and one from this dismissal.
    EXPECT_EQ(AdSdk::LoadRequests(AdFormat::AppOpen), 2) << "a dismissed app-open ad loads the next one";
}

TEST_F(AdsTest, RevenueIsReportedAsAdImpressionWithoutThePlatformCheck) {
    StartUp();
    // Start-up may already have recorded events; draining leaves only what the ad causes.
    AnalyticsService::Drain();
    ads->ShowVideo();
    Step(1);
    const ShowingAd* s = AdSdk::Showing();
    ASSERT_NE(s, nullptr);
    // Copied, so the expected values do not depend on the ad staying on screen.
    const AdInfo info = s->info;
    ASSERT_GT(info.revenue, 0);
    // The fixture runs as a desktop, so an event recorded here has passed without the phones-only
    // check that the analytics test below shows.
    ASSERT_EQ(AnalyticsService::Recorded().size(), 1u);
    const AnalyticsEvent& e = AnalyticsService::Recorded()[0];
    EXPECT_EQ(e.name, "ad_impression");
    const std::vector<AnalyticsParameter> expected = {
        {"value", info.revenue}, {"ad_platform", "PinHeistMediation"},    {"ad_format", "REWARDED"},
        {"currency", "USD"},     {"ad_unit_name", adapter->rewardAdUnit}, {"ad_source", info.networkName}};
    // Vector equality also fixes the order of the parameters, not just their values.
    EXPECT_EQ(e.parameters, expected);

    // Log lines in their order, and no setting in any line.
    std::vector<std::string> lines;
    for (const LogLine& l : Log::Captured())  // everything since the world started
        if (l.text.find("evenue") != std::string::npos) lines.push_back(l.text);
    const std::string r = AnalyticsService::ValueText(info.revenue);
    EXPECT_EQ(lines,
              (std::vector<std::string>{"adinfo.Revenue: " + r, "revenue: " + r, "revenue-end: " + r}));
    for (const std::string* secret : {&adapter->rewardAdUnit, &adapter->intertitialAdUnit, &adapter->sdkKey})
        EXPECT_EQ(CountLines(*secret), 0);
}

TEST_F(AdsTest, PlaceholderTakesThePointerAndLocksTheInterstitialCloseButton) {
    StartUp();
    // A full-screen game button under the ad.
    GameObject* canvas = GameObject::Create("GameCanvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<RectTransform>();
    GameObject* under = GameObject::Create("Under", canvas);
    under->AddComponent<RectTransform>()->Stretch();
    under->AddComponent<Image>();
    int gameClicks = 0;
    under->AddComponent<Button>()->onClick.AddListener([&gameClicks] { ++gameClicks; });
    // Press and release get a tick each, so the game sees them as two separate changes.
    auto tap = [this](Vec2 p) {
        Input::InjectPointerDown(p);
        Step(1);
        Input::InjectPointerUp(p);
        Step(1);
    };
    const Vec2 middle{540, 960};
    tap(middle);
    // Shows that the button works before the ad goes up, so a missing click later is the ad's
    // doing.
    ASSERT_EQ(gameClicks, 1);

    // Past level 1 and with two popups counted, the pacing lets the interstitial through.
    GameBase::SetCurrentLevel(4);
    ads->waitingLevelCounToShowInterstitial = 2;
    ads->ShowInter();
    ASSERT_NE(AdSdk::Showing(), nullptr);
    Step(1);
    GameObject* overlay = GameObject::Find("AdSdkOverlay");
    ASSERT_NE(overlay, nullptr);
    GameObject* close = overlay->FindChild("Close");
    ASSERT_NE(close, nullptr);
    // Read once while the overlay exists and used for both attempts, before and after the
    // countdown.
    const Vec2 closePoint = close->GetComponent<RectTransform>()->ScreenRect().Center();

    tap(middle);
    tap(closePoint);  // still counting down
    EXPECT_EQ(gameClicks, 1);
    EXPECT_NE(AdSdk::Showing(), nullptr);
    // Together with the ticks already spent on the taps, this goes past the end of the countdown.
    Seconds(AdSdk::kInterstitialSeconds);
    tap(closePoint);
    EXPECT_EQ(AdSdk::Showing(), nullptr);
    // The closing needs a tick to be delivered before the game can take taps again.
    Step(1);
    tap(middle);
    EXPECT_EQ(gameClicks, 2) << "the game has the pointer back";
}

TEST_F(AdsTest, MalformedSettingsAreReportedWithoutTheirValues) {
    struct Case {
        const char* field;
        std::string value;
    } cases[] = {{"intertitialAdUnit", "9B3E5D7A1C2F4086"},
                 {"rewardAdUnit", "c86a2e4f0d9b173"},
                 {"sdkKey", "short-key"},
                 {"sdkKey", std::string(85, 'a') + "!"}};
    for (const Case& c : cases) {
        // Cleared for each case, because two of them expect a line about the same field.
        Log::ClearCapture();
        GameObject* g = GameObject::Create("BadAds");
        // The settings are checked when the component wakes; keeping the object inactive lets the
        // bad value be in place first.
        g->SetActive(false);
        auto* m = g->AddComponent<AdMediationManager>();
        if (std::string(c.field) == "sdkKey")
            m->sdkKey = c.value;
        else if (std::string(c.field) == "rewardAdUnit")
            m->rewardAdUnit = c.value;
        else
            m->intertitialAdUnit = c.value;
        g->SetActive(true);
        // The line names the field, so the mistake can be found without printing the value.
        EXPECT_EQ(CountLines(c.field), 1) << c.field;
        EXPECT_EQ(CountLines(c.value), 0) << "the value must stay out of the log";
        DestroyImmediate(g);
    }
}

TEST(AnalyticsEventsTest, SkippedLevelAndBonusVideoEventsSendOnPhonesOnly) {
    World world;
    Prefs::DeleteAll();
    // The platform is still the desktop here, so these calls must leave no event behind.
    AnalyticsManager::LogEventLevelSkipped(7, "Level_OP2_7");
    AnalyticsManager::LogEventOnClickx5Reward();
    EXPECT_TRUE(AnalyticsService::Recorded().empty()) << "a desktop sends nothing";

    Platform::SetKind(Platform::Kind::IOS);
    AnalyticsManager::LogEventLevelSkipped(7, "Level_OP2_7");
    AnalyticsManager::LogEventLevelStarted(7, "Level_OP2_7");
    AnalyticsManager::LogEventOnClickx5Reward();
    // Put back before the checks: the events were recorded at the time of the calls, and later
    // tests expect a desktop.
    Platform::SetKind(Platform::Kind::Desktop);
    // Both level events carry the same three parameters; the last joins "level-", the number, "_"
    // and the name.
    const std::vector<AnalyticsParameter> level = {
        {"level_name", 7}, {"level", "Level_OP2_7"}, {"level_by_index", "level-7_Level_OP2_7"}};
    const std::vector<AnalyticsEvent> expected = {
        {"level_skipped", level}, {"level_started", level}, {"on_click_x5_reward", {}}};
    // Drain hands over the recorded events and empties the store, which the last check relies on.
    EXPECT_EQ(AnalyticsService::Drain(), expected);
    EXPECT_TRUE(Log::Contains("Analytics: level_skipped level_name=7 level=Level_OP2_7"));
    EXPECT_TRUE(AnalyticsService::Recorded().empty());
    Log::ClearCapture();
}

}  // namespace
