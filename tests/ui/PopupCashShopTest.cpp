// The free-coins screen: 500 coins for each rewarded video watched to its reward, the video
// button following video availability, and the exit back to the home screen.
#include <gtest/gtest.h>

#include "tests/ui/UiShellTest.h"

#include <string>
#include <vector>

#include "core/GameBase.h"
#include "engine/audio/Audio.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "services/AnalyticsService.h"
#include "ui/PopupCashShop.h"
#include "ui/PopupHome.h"

namespace {

// Drives the free-coins screen as a player would and plays the ad service by hand. SetUp puts the
// ad facade in place and sets 40 coins before it prepares the home screen, then clicks through to
// the shop, so a test body starts with the screen open. From there a test sets AdRewardIsLoaded,
// invokes updateVideoBtns to pass the flag on to the button, clicks, and calls GrantReward for a
// video watched to its end.
class PopupCashShopTest : public UiShellTest {
protected:
    void SetUp() override {
        UiShellTest::SetUp();
        eng::Platform::SetKind(eng::Platform::Kind::Android);  // analytics send only on a phone
        GameManager::Instance->currentGameState = GameState::STOP;
        eng::Time::SetTimeScale(1);
        popup_ = dynamic_cast<PopupCashShop*>(ui().popupCashShop.get());
        ASSERT_NE(popup_, nullptr);
        ads_ = AddAdFacade();
        GameBase::SetTotalCoins(40);
        GameManager::Instance->PrepareGame();  // between games, on the home screen
        ASSERT_TRUE(Click(ui().popupHome->btnCashShop.get()));
        // Getting here may itself record events or play clips; dropping them lets the tests
        // compare exact counts and clip lists.
        AnalyticsService::Drain();
        eng::Audio::DrainPlayed();
    }
    void TearDown() override {
        // The platform kind is static, so without this later tests in the same process would still
        // run as Android.
        eng::Platform::SetKind(eng::Platform::Kind::Desktop);
        UiShellTest::TearDown();
    }
    static int Events(const std::string& name) {
        int n = 0;
        for (const AnalyticsEvent& e : AnalyticsService::Recorded())
            n += e.name == name;
        return n;
    }

    PopupCashShop* popup_ = nullptr;
    AdManager* ads_ = nullptr;
};

TEST_F(PopupCashShopTest, EachVideoWatchedToItsRewardPaysFiveHundredCoinsOnce) {
    ASSERT_EQ(VisiblePopups(), nlohmann::json::array({"PopupCashShop"}));
    ads_->AdRewardIsLoaded = true;
    ads_->updateVideoBtns.Invoke();
    for (int video = 1; video <= 2; ++video) {
        SCOPED_TRACE(video);
        ASSERT_TRUE(Click(popup_->btnFreeMoney.get()));
        ASSERT_TRUE(Click(popup_->btnFreeMoney.get()));  // tapped twice: one handler
        EXPECT_EQ(ads_->adsRewardCallback.Count(), 1u);
        GrantReward(ads_);
        Seconds(0.05f);
        // The first video leads from 40 to 540, the second from 540 to 1040; at this point the
        // balance must still be the old one.
        EXPECT_EQ(GameBase::TotalCoins(), 40 + 500 * (video - 1));  // 0.1 s after the reward
        Seconds(0.1f);
        EXPECT_EQ(GameBase::TotalCoins(), 40 + 500 * video);
        EXPECT_EQ(Events("on_event_video_reward_from_IAP_shop"), video);
        EXPECT_EQ(eng::Audio::DrainPlayed(), std::vector<std::string>{"purchase_completed"});
    }
    // A video closed before its reward raises nothing.
    ASSERT_TRUE(Click(popup_->btnFreeMoney.get()));
    // No GrantReward follows this click, so half a second, well past the 0.1 s pay delay, must
    // leave 1040 unchanged.
    Seconds(0.5f);
    EXPECT_EQ(GameBase::TotalCoins(), 1040);
    EXPECT_TRUE(popup_->IsShown());
}

TEST_F(PopupCashShopTest, TheButtonWaitsForAVideoAndExitReturnsHome) {
    ads_->AdRewardIsLoaded = false;
    ads_->updateVideoBtns.Invoke();
    EXPECT_FALSE(popup_->btnFreeMoney->IsInteractable());
    EXPECT_TRUE(popup_->btnFreeMoney->fetchIcon->activeSelf());
    EXPECT_FALSE(Click(popup_->btnFreeMoney.get()));
    ads_->AdRewardIsLoaded = true;
    ads_->updateVideoBtns.Invoke();
    EXPECT_TRUE(popup_->btnFreeMoney->IsInteractable());
    EXPECT_FALSE(popup_->btnFreeMoney->fetchIcon->activeSelf());

    ASSERT_TRUE(Click(popup_->btnExit.get()));
    EXPECT_EQ(VisiblePopups(), nlohmann::json::array({"PopupHome"}));
    EXPECT_FALSE(ads_->updateVideoBtns.Contains(popup_, "PopupCashShop::UpdateVideoBtn"));
    EXPECT_EQ(GameBase::TotalCoins(), 40);
}

}  // namespace
