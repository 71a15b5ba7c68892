// The home screen: its log lines, the city button lock, the four badges and their rules, the
// buttons of screens that are not there, and the settings round trip.
#include "tests/ui/UiShellTest.h"

#include <memory>

#include "core/CityConfig.h"
#include "core/GameBase.h"
#include "core/GameManager.h"
#include "core/ShopConfig.h"
#include "engine/core/Time.h"
#include "engine/platform/Clock.h"
#include "engine/tween/Tween.h"
#include "ui/PopupHome.h"
#include "ui/PopupSetting.h"

// Checks the home screen against a small city and shop built in memory, so the badge rules depend
// on numbers visible in the tests and not on shipped content. A test sets level, coins and
// ownership through GameBase and the date through the clock override, then calls Show or one of
// the HasNoti methods and reads the result. The fixture keeps shared pointers to both
// configurations, so a change made after SetUp reaches the screen. The later tests go through
// GameManager and the buttons to cover the way to other screens and into play.
class PopupHomeTest : public UiShellTest {
protected:
    void SetUp() override {
        UiShellTest::SetUp();
        city_ = std::make_shared<CityConfig>();
        city_->listZone.resize(2);
        // Zone 0 opens around level 10 and zone 1 at 30. The city tests stay between 10 and 12, so
        // the free building in zone 1 would light the badge wrongly if closed zones were counted.
        city_->listZone[0].minLevelToUnlock = 10;
        city_->listZone[0].listBuilding.resize(1);
        city_->listZone[1].minLevelToUnlock = 30;
        city_->listZone[1].listBuilding.resize(1);
        city_->listZone[1].listBuilding[0].listPrice = {0};  // free, but its zone is closed
        home().cityConfig.Reset(city_, "TestCity");
        shop_ = std::make_shared<ShopConfig>();
        home().shopConfig.Reset(shop_, "TestShop");
    }
    void TearDown() override {
        // The clock override is global and would otherwise carry a made-up date into later tests.
        eng::Clock::ClearOverride();
        UiShellTest::TearDown();
    }
    PopupHome& home() { return *ui().popupHome; }
    // Reads the object's own switch and not its parents', so a badge can be checked even when
    // something above it is hidden. Null counts as not shown.
    static bool Shown(const eng::Ref<eng::GameObject>& g) { return g && g->activeSelf(); }
    static void SetToday(int year, int month, int day) {
        eng::Clock::DateTime t;
        t.year = year, t.month = month, t.day = day, t.hour = 12;
        eng::Clock::SetOverride(t);
    }

    std::shared_ptr<CityConfig> city_;
    std::shared_ptr<ShopConfig> shop_;
};

TEST_F(PopupHomeTest, ShowingLogsAndLocksTheCityUntilItsFirstZoneOpens) {
    city_->listZone[0].listBuilding[0].listPrice = {0};
    GameBase::SetCurrentLevel(10);
    // Drops what was logged before this point, so the counts below belong to this one Show.
    eng::Log::ClearCapture();
    home().Show();
    EXPECT_EQ(CountLog("HOME OnShowing"), 1);
    EXPECT_EQ(CountLog("Home CurrentLevel10"), 1);
    EXPECT_EQ(home().levelText->text, "Level 10");
    CustomButton& city = *home().btnCity;
    // At level 10 the button is still locked, because it needs a level above the zone's 10, while
    // the badge already accepts an equal level. Child 0 is the open look of the button and child 1
    // the locked one, whose own first child carries the label.
    EXPECT_FALSE(city.interactable());
    EXPECT_FALSE(city.gameObject()->child(0)->activeSelf());
    ASSERT_TRUE(city.gameObject()->child(1)->activeSelf());
    EXPECT_EQ(city.gameObject()->child(1)->child(0)->GetComponent<eng::Text>()->text, "LEVEL 10");
    EXPECT_TRUE(Shown(home().notiCity));  // zone 0 already counts for the badge
    EXPECT_EQ(CountLog("", true), 0);

    // 11 is the first level above 10, so the two looks change places.
    GameBase::SetCurrentLevel(11);
    home().Show();
    EXPECT_TRUE(city.interactable());
    EXPECT_TRUE(city.gameObject()->child(0)->activeSelf());
    EXPECT_FALSE(city.gameObject()->child(1)->activeSelf());
    EXPECT_EQ(home().levelText->text, "Level 11");

    // Broken authoring is reported and the badges still refresh.
    home().cityConfig.Reset(nullptr, "");
    home().Show();
    EXPECT_EQ(CountLog("Home something wrong", true), 1);
}

TEST_F(PopupHomeTest, TheCityBadgeCountsEachUnboughtStepItsPriceAllows) {
    GameBase::SetCurrentLevel(12);
    GameBase::SetTotalCoins(50);
    auto& prices = city_->listZone[0].listBuilding[0].listPrice;
    struct Case {
        std::vector<int> prices;
        bool firstBought;
        bool badge;
    };
    // With 50 coins: -1 never counts, 0 is free, and a price equal to the coins is enough. Steps
    // are judged one by one, so in -1, 60, 40 the last lights the badge although the one before it
    // is too dear. In the final case the free step is bought and 60 is out of reach, so nothing is
    // left.
    for (const Case& c : std::vector<Case>{{{-1}, false, false},
                                           {{0}, false, true},
                                           {{0}, true, false},
                                           {{60}, false, false},
                                           {{50}, false, true},
                                           {{-1, 60, 40}, false, true},
                                           {{0, 60}, true, false}}) {
        // This is a reference into the shared configuration, so the assignment changes what the
        // home screen reads.
        prices = c.prices;
        // Wipes the bought flag of the previous case. Level and coins go with it, so both are set
        // again below.
        eng::Prefs::DeleteAll();
        GameBase::SetCurrentLevel(12);
        GameBase::SetTotalCoins(50);
        if (c.firstBought) GameBase::SetUnlockThisBuildLevel(0, 0, 0);
        EXPECT_EQ(home().HasNotiCity(), c.badge) << ::testing::PrintToString(c.prices) << c.firstBought;
    }
}

TEST_F(PopupHomeTest, SkinBadgeForAnAffordableOrVideoSkinNotOwned) {
    shop_->characterSkinList.resize(3);
    shop_->characterSkinList[0].type = ChracterSkinType::Normal;
    shop_->characterSkinList[0].price = 0;
    shop_->characterSkinList[1].type = ChracterSkinType::Daily;
    shop_->characterSkinList[2].type = ChracterSkinType::Normal;
    shop_->characterSkinList[2].price = 500;
    shop_->carSkinList.resize(2);
    shop_->carSkinList[0].type = CarSkinType::Normal;
    shop_->carSkinList[1].type = CarSkinType::WatchAds;
    // Ids start at one while the lists start at zero, so id 1 is the first entry. This leaves the
    // daily outfit, the 500-coin outfit and the video car not owned.
    GameBase::SetOwnedSkin(1, true);
    GameBase::SetOwnedCarSkin(1, true);
    // One coin short of the third outfit's price, so at first only the video car can light the
    // badge.
    GameBase::SetTotalCoins(499);
    EXPECT_TRUE(home().HasNotiSkin());  // the video car
    GameBase::SetOwnedCarSkin(2, true);
    EXPECT_FALSE(home().HasNotiSkin());  // the daily outfit never counts, 500 is out of reach
    // A price equal to the coins counts as affordable.
    GameBase::SetTotalCoins(500);
    EXPECT_TRUE(home().HasNotiSkin());
    GameBase::SetOwnedSkin(2, true);
    GameBase::SetOwnedSkin(3, true);
    EXPECT_FALSE(home().HasNotiSkin());  // everything owned
    home().Show();
    EXPECT_FALSE(Shown(home().notiSkin));
}

TEST_F(PopupHomeTest, DailyAndSpinBadgesCompareDaysOfTheMonth) {
    SetToday(2026, 3, 14);
    GameBase::SetDailyRewardLastDayClaim(14);
    GameBase::SetLastDayGetFreeSpin(14);
    // With no free or video spins left over, only the day comparison can light the spin badge.
    GameBase::SetGachaSpinFreeTime(0);
    GameBase::SetGachaSpinVideoTime(0);
    home().Show();
    EXPECT_FALSE(Shown(home().notiDaily));
    EXPECT_FALSE(Shown(home().notiSpin));

    SetToday(2026, 4, 14);  // a month later, the same day number
    home().Show();
    EXPECT_FALSE(Shown(home().notiDaily));
    EXPECT_FALSE(Shown(home().notiSpin));

    // 15 differs from the stored 14, so both badges light up.
    SetToday(2026, 4, 15);
    home().Show();
    EXPECT_TRUE(Shown(home().notiDaily));
    EXPECT_TRUE(Shown(home().notiSpin));
    // Back on the claimed day, the day comparison gives nothing, so the spin badge can come only
    // from the video spin.
    SetToday(2026, 4, 14);
    GameBase::SetGachaSpinVideoTime(1);  // a video spin left today
    home().Show();
    EXPECT_TRUE(Shown(home().notiSpin));
}

TEST_F(PopupHomeTest, TheCityButtonAndBadgeFollowWhetherTheCitySceneShips) {
    // Zone 0 is open (level 11 > 10) and a free step lights the badge, so only the scene decides.
    city_->listZone[0].listBuilding[0].listPrice = {0};
    GameBase::SetCurrentLevel(11);
    struct Case {
        const char* what;
        const char* scene;
        bool ships;
    } cases[] = {{"the build ships its city", "City", true},
                 {"no city scene yet", "NoCityInThisBuild", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        home().cityScene = c.scene;
        // If the content had no City scene, the first case would fail for the wrong reason, so the
        // test stops here.
        ASSERT_EQ(home().CitySceneExists(), c.ships) << "the content must have a City scene";
        eng::Log::ClearCapture();
        home().Show();
        CustomButton& city = *home().btnCity;
        EXPECT_EQ(city.interactable(), c.ships);
        EXPECT_EQ(city.gameObject()->child(0)->activeSelf(), c.ships);
        // Stops the test on a mismatch, because the label is read from this child next.
        ASSERT_EQ(city.gameObject()->child(1)->activeSelf(), !c.ships);
        if (!c.ships) {
            EXPECT_EQ(city.gameObject()->child(1)->child(0)->GetComponent<eng::Text>()->text,
                      PopupHome::kCityComingLabel);
        }
        EXPECT_EQ(Shown(home().notiCity), c.ships);
        if (!c.ships) {
            // A tap that still reaches it keeps the player here.
            home().OnClickBtnCity();
            // The handler logs the missing scene and stays on the home screen.
            EXPECT_EQ(CountLog("no City scene"), 1);
            EXPECT_TRUE(home().IsShown());
        }
    }
    // The last case left the name of a missing scene, so the real one is put back.
    home().cityScene = PopupHome::kCitySceneName;
}

TEST_F(PopupHomeTest, BadgesPulseBetweenFullAndFourFifthsSize) {
    eng::Time::SetTimeScale(1);  // the pulse runs in game time
    eng::GameObject* badge = home().notiCity.get();
    // Starting from 0.9 shows that the pulse first resets the badge to full size. A whole pulse
    // takes two seconds: 0.8 after the first, 1.0 again after the second.
    badge->transform().SetLocalScale({0.9f, 0.9f, 1});
    PopupHome::SetAnimNoti(badge);
    EXPECT_EQ(badge->transform().localScale(), eng::Vec3(1, 1, 1));
    EXPECT_TRUE(eng::Tweens::IsTweening(badge));
    Seconds(1.0f);
    EXPECT_NEAR(badge->transform().localScale().x, 0.8f, 0.02f);
    Seconds(1.0f);
    EXPECT_NEAR(badge->transform().localScale().x, 1.0f, 0.02f);
    // Restarting replaces the pulse instead of stacking a second one.
    PopupHome::SetAnimNoti(badge);
    PopupHome::SetAnimNoti(badge);
    // Kill returns how many tweens it stopped, so two calls in a row must have left exactly one.
    EXPECT_EQ(eng::Tweens::Kill(badge), 1);
}

TEST_F(PopupHomeTest, MissingScreensKeepTheirButtonsHiddenAndSettingsRoundTrip) {
    GameManager::Instance->PrepareGame();
    // Each side button shows exactly when its screen is in the scene.
    const std::pair<CustomButton*, PopupBase*> sides[] = {
        {home().btnSkinShop.get(), ui().popupSkinShop.get()},
        {home().btnLuckySpin.get(), ui().popupLuckySpin.get()},
        {home().btnDailyReward.get(), ui().popupDailyReward.get()},
        {home().btnGiftCode.get(), ui().popupGiftCode.get()},
    };
    // A button missing from the scene is null and is skipped; one that exists must match the
    // presence of its screen.
    for (const auto& [button, screen] : sides)
        if (button) {
            EXPECT_EQ(button->gameObject()->activeSelf(), screen != nullptr) << button->gameObject()->name();
        }
    EXPECT_FALSE(home().btnDebug->activeSelf());
    EXPECT_TRUE(home().btnSetting->gameObject()->activeSelf());
    EXPECT_TRUE(home().btnCity->gameObject()->activeSelf());

    ASSERT_TRUE(Click(home().btnSetting.get()));
    EXPECT_EQ(VisiblePopups(), nlohmann::json::array({"PopupSetting"}));
    // Cleared after the settings have opened, so only the way back is counted.
    eng::Log::ClearCapture();
    ASSERT_TRUE(Click(ui().popupSetting->btnBack.get()));
    EXPECT_EQ(VisiblePopups(), nlohmann::json::array({"PopupHome"}));
    EXPECT_EQ(CountLog("HOME OnShowing"), 2);  // once from hiding the settings, once from back

    // A stand-in spin screen brings its button and opens in place of home.
    ui().popupLuckySpin = nullptr;
    // The button follows the screen reference only when home is shown, so Show is repeated after
    // each change to the reference.
    home().Show();
    EXPECT_FALSE(home().btnLuckySpin->gameObject()->activeSelf()) << "no spin screen, no button";
    CountingPopup* spin = AddPopup("PopupLuckySpin");
    ui().popupLuckySpin = spin;
    home().Show();
    ASSERT_TRUE(home().btnLuckySpin->gameObject()->activeSelf());
    ASSERT_TRUE(Click(home().btnLuckySpin.get()));
    EXPECT_TRUE(spin->IsShown());
    EXPECT_FALSE(home().IsShown());
}

TEST_F(PopupHomeTest, PlayStartsTheGame) {
    AdManager* ads = AddAdFacade();
    // Switched on first, so that finding it off after the tap proves that play turned it off.
    ads->allowShowBanner = true;
    GameManager::Instance->PrepareGame();
    ASSERT_EQ(home().btnPlay->gameObject()->name(), "BtnPlay");
    ASSERT_TRUE(Click(home().btnPlay.get()));
    EXPECT_EQ(GameManager::Instance->currentGameState, GameState::PLAYING);
    EXPECT_FALSE(ads->allowShowBanner);
    EXPECT_EQ(VisiblePopups(), nlohmann::json::array({"PopupInGame"}));
}

TEST_F(PopupHomeTest, PlayStartsOneGamePerShowingOfTheHomeScreen) {
    GameManager::Instance->PrepareGame();
    eng::Log::ClearCapture();
    // Two taps that both reach the button before the screen has gone.
    home().OnClickBtnPlay();
    // The first tap has moved the state to PLAYING. Setting it back means the state alone cannot
    // reject the second tap, so the test depends on the home screen remembering that it has
    // already started a game.
    GameManager::Instance->currentGameState = GameState::PREPARE;
    home().OnClickBtnPlay();
    EXPECT_EQ(CountLog("StartGame level"), 1);
    EXPECT_EQ(GameManager::Instance->currentGameState, GameState::PREPARE) << "the second tap did nothing";
    // The next showing takes a tap again.
    GameManager::Instance->PrepareGame();
    home().OnClickBtnPlay();
    // The log was not cleared in between, so this is the first start plus the new one.
    EXPECT_EQ(CountLog("StartGame level"), 2);
}
