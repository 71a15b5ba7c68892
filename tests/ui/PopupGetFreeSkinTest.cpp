// The free-skin offer after every sixth win: which item is offered after which level, its model,
// the video that grants and wears it, continue, and the skip when nothing is left to offer.
#include <gtest/gtest.h>

#include "tests/ui/UiShellTest.h"

#include <memory>
#include <set>
#include <string>

#include "core/Fading.h"
#include "core/GameBase.h"
#include "core/ShopConfig.h"
#include "engine/core/Time.h"
#include "engine/platform/Random.h"
#include "engine/ui/Text.h"
#include "ui/PopupEndGame.h"
#include "ui/PopupGetFreeSkin.h"
#include "ui/PopupHome.h"

namespace {

std::shared_ptr<ShopConfig> Catalogue(std::vector<ChracterSkinType> outfits, int cars,
                                      CarSkinType carType = CarSkinType::Normal) {
    auto shop = std::make_shared<ShopConfig>();
    for (ChracterSkinType t : outfits) {
        CharacterSkin s;
        s.type = t;
        shop->characterSkinList.push_back(s);
    }
    for (int i = 0; i < cars; ++i) {
        CarSkin c;
        c.type = carType;
        shop->carSkinList.push_back(c);
    }
    return shop;
}

class PopupGetFreeSkinTest : public UiShellTest {
protected:
    void SetUp() override {
        UiShellTest::SetUp();
        GameManager::Instance->currentGameState = GameState::STOP;
        eng::Time::SetTimeScale(1);
        popup_ = dynamic_cast<PopupGetFreeSkin*>(ui().popupGetFreeSkin.get());
        ASSERT_NE(popup_, nullptr);
        GameBase::SetOwnedSkin(1, true);
        GameBase::SetOwnedCarSkin(1, true);
    }
    // The offer as shown after winning `won` (CurrentLevel already holds the next level).
    void ShowAfterWinning(int won) {
        GameBase::SetCurrentLevel(won + 1);
        popup_->Show();
    }
    // Every id the offer picks after winning `won` over many draws.
    std::set<int> OfferedIds(int won) {
        GameBase::SetCurrentLevel(won + 1);
        std::set<int> ids;
        for (uint32_t seed = 1; seed <= 200; ++seed) {
            eng::Random::Seed(seed);
            popup_->OnShowing();
            ids.insert(popup_->_currentSelectingSkin);
        }
        return ids;
    }
    std::string Title() const { return popup_->titleText->text; }
    static eng::GameObject* Model(const eng::Ref<eng::GameObject>& holder) {
        for (const auto& c : holder->children())
            if (c->activeSelf() && c->name() != "Shadow") return c.get();
        return nullptr;
    }

    PopupGetFreeSkin* popup_ = nullptr;
};

TEST_F(PopupGetFreeSkinTest, OffersACarAfterEveryTwelfthWinAndAnOutfitAfterTheOtherSixths) {
    using T = ChracterSkinType;
    struct Case {
        const char* what;
        int won;
        std::vector<T> outfits;
        int cars;
        int ownedOutfitsUpTo, ownedCarsUpTo;
        bool outfit;
        std::set<int> offered;
    };
    const std::vector<T> nineNormal(9, T::Normal);
    const Case cases[] = {
        {"level 12, cars 1-3 owned of 6", 12, nineNormal, 6, 1, 3, false, {4, 5, 6}},
        {"level 24 is a car level too", 24, nineNormal, 6, 9, 1, false, {2, 3, 4, 5}},
        {"level 6, only outfit 1 owned: the first four others", 6, nineNormal, 6, 1, 1, true, {2, 3, 4, 5}},
        {"level 30", 30, nineNormal, 6, 7, 6, true, {8, 9}},
        {"never a GiftCode outfit, Daily and WatchAds may come",
         18,
         {T::Normal, T::GiftCode, T::Daily, T::WatchAds, T::GiftCode, T::Normal},
         2,
         1,
         2,
         true,
         {3, 4, 6}},
        {"every car owned", 36, nineNormal, 3, 1, 3, false, {-1}},
        {"every outfit but the gift one owned", 18, {T::Normal, T::Normal, T::GiftCode}, 3, 2, 1, true, {-1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        popup_->shopConfig.Reset(Catalogue(c.outfits, c.cars), "TestShop");
        for (int id = 1; id <= 12; ++id) {
            GameBase::SetOwnedSkin(id, id <= c.ownedOutfitsUpTo);
            GameBase::SetOwnedCarSkin(id, id <= c.ownedCarsUpTo);
        }
        EXPECT_EQ(OfferedIds(c.won), c.offered);
        EXPECT_EQ(popup_->_isGettingSkin, c.outfit);
        EXPECT_EQ(Title(), c.outfit ? "UNLOCK NEW OUTFIT" : "UNLOCK NEW CAR");
        EXPECT_EQ(popup_->modelOnTopTfs->activeSelf(), c.outfit);
        EXPECT_EQ(popup_->modelCarOnTopTfs->activeSelf(), !c.outfit);
    }
    // Any other level offers nothing and leaves the title as it was.
    EXPECT_EQ(OfferedIds(7), std::set<int>{-1});
    EXPECT_EQ(Title(), "UNLOCK NEW OUTFIT");
}

TEST_F(PopupGetFreeSkinTest, TheOfferedModelGrowsFromThreeQuartersBesideTheShadow) {
    eng::Random::Seed(3);
    ShowAfterWinning(6);
    ASSERT_TRUE(popup_->IsShown());
    const int id = popup_->_currentSelectingSkin;
    ASSERT_GE(id, 2);
    EXPECT_EQ(CountLog("Getting skin " + std::to_string(id)), 1);
    EXPECT_NE(popup_->modelOnTopTfs->FindChild("Shadow"), nullptr);
    eng::GameObject* model = Model(popup_->modelOnTopTfs);
    ASSERT_NE(model, nullptr);
    EXPECT_NEAR(model->transform().localScale().x, 0.75f, 0.02f);
    Seconds(0.3f);
    EXPECT_FLOAT_EQ(model->transform().localScale().x, 1.0f);
    EXPECT_TRUE(popup_->modelOnTopTfs->FindChild("Shadow")->activeSelf());

    // A car offer after the next sixth win replaces nothing of the outfit holder's shadow.
    popup_->Hide();
    ShowAfterWinning(12);
    EXPECT_EQ(CountLog("Getting skin car " + std::to_string(popup_->_currentSelectingSkin)), 1);
    ASSERT_NE(Model(popup_->modelCarOnTopTfs), nullptr);
    EXPECT_NE(popup_->modelCarOnTopTfs->FindChild("Shadow"), nullptr);

    // A car whose template is missing is reported and the holder stays empty.
    popup_->Hide();
    popup_->shopConfig.Reset(Catalogue({ChracterSkinType::Normal}, 9), "TestShop");
    for (int id = 1; id <= 8; ++id)
        GameBase::SetOwnedCarSkin(id, true);
    Seconds(1.5f);  // the earlier models are gone
    ShowAfterWinning(24);
    EXPECT_EQ(popup_->_currentSelectingSkin, 9);
    EXPECT_EQ(CountLog("TargetCar_9 not found!", true), 1);
    EXPECT_EQ(Model(popup_->modelCarOnTopTfs), nullptr);
}

TEST_F(PopupGetFreeSkinTest, TheVideoGrantsAndWearsTheItemThenTheNextLevelStartsDirectly) {
    AdManager* ads = AddAdFacade();
    ads->AdRewardIsLoaded = false;
    eng::Random::Seed(5);
    ShowAfterWinning(6);
    const int id = popup_->_currentSelectingSkin;
    ASSERT_GT(id, 1);
    ads->updateVideoBtns.Invoke();
    EXPECT_FALSE(popup_->videoBtnToUpdateState->IsInteractable());
    EXPECT_TRUE(popup_->videoBtnToUpdateState->fetchIcon->activeSelf());
    ads->AdRewardIsLoaded = true;
    ads->updateVideoBtns.Invoke();
    ASSERT_TRUE(Click(popup_->videoBtnToUpdateState.get()));
    ASSERT_TRUE(ads->adsRewardCallback.Contains(popup_, "PopupGetFreeSkin::EndGameWinRewardCallback"));
    GrantReward(ads);
    Seconds(0.1f);
    EXPECT_FALSE(GameBase::IsThisSkinOwned(id));  // 0.15 s after the reward
    Seconds(0.1f);
    EXPECT_TRUE(GameBase::IsThisSkinOwned(id));
    EXPECT_EQ(GameBase::SelectingSkin(), id);
    EXPECT_FALSE(popup_->IsShown());
    EXPECT_FALSE(ads->updateVideoBtns.Contains(popup_, "PopupGetFreeSkin::UpdateVideoBtn"));
    Seconds(2);
    EXPECT_EQ(GameManager::Instance->currentGameState, GameState::PLAYING);
    EXPECT_EQ(GameBase::CurrentLevel(), 7);
    EXPECT_EQ(VisiblePopups(), nlohmann::json::array({"PopupInGame"}));
    // The level was prepared at full cover, already with the outfit just granted.
    std::string mainCharacter;
    const nlohmann::json dump = eng::StateDump::Collect();
    for (const auto& c : dump["characters"])
        if (c.value("main", false)) mainCharacter = c.value("name", "");
    EXPECT_EQ(mainCharacter.rfind("MainCharacter_" + std::to_string(id), 0), 0u)
        << id << " " << eng::StateDump::Collect()["characters"].dump();
}

TEST_F(PopupGetFreeSkinTest, ContinueGrantsNothingAndALeftoverVideoHandlerStaysHarmless) {
    AdManager* ads = AddAdFacade();
    ads->AdRewardIsLoaded = true;
    ShowAfterWinning(12);
    const int id = popup_->_currentSelectingSkin;
    ASSERT_GT(id, 1);
    ASSERT_TRUE(Click(popup_->videoBtnToUpdateState.get()));  // the video is closed early
    ASSERT_TRUE(Click(popup_->btnContinue.get()));
    popup_->OnClickBtnContinue();  // tapped twice
    EXPECT_FALSE(popup_->IsShown());
    Seconds(2);
    EXPECT_EQ(GameManager::Instance->currentGameState, GameState::PLAYING);
    EXPECT_EQ(GameBase::CurrentLevel(), 13);
    EXPECT_FALSE(GameBase::IsThisCarSkinOwned(id));
    EXPECT_EQ(GameBase::SelectingCarSkin(), 1);

    // The handler left behind runs with the next video some other screen grants: the offer is
    // over by then, so nothing is granted and no level is started from under that screen.
    GameManager::Instance->currentGameState = GameState::STOP;
    GrantReward(ads);
    Seconds(0.3f);
    EXPECT_FALSE(GameBase::IsThisCarSkinOwned(id));
    EXPECT_FALSE(Fading::Instance->needFadeOut());
}

TEST_F(PopupGetFreeSkinTest, TheWinScreenHandsOverAfterEverySixthWinAndASoldOutOfferSkipsItself) {
    PopupEndGame* win = ui().popupEndGameWIN.get();
    ASSERT_NE(win, nullptr);
    ui().popupInGame->Hide();  // as at the end of a level
    // Level 6: the win screen's Continue leads to the offer.
    GameBase::SetCurrentLevel(6);
    win->Show();
    ASSERT_TRUE(Click(win->btnContinue.get()));
    Seconds(0.2f);
    EXPECT_EQ(VisiblePopups(), nlohmann::json::array({"PopupGetFreeSkin"}));
    EXPECT_EQ(GameBase::CurrentLevel(), 7);
    popup_->Hide();

    // Level 18 with every outfit the offer may give owned: straight into level 19.
    for (int id = 1; id <= 30; ++id)
        GameBase::SetOwnedSkin(id, true);
    GameBase::SetCurrentLevel(18);
    win->Show();
    ASSERT_TRUE(Click(win->btnContinue.get()));
    Seconds(0.2f);
    EXPECT_FALSE(popup_->IsShown());
    EXPECT_EQ(popup_->_currentSelectingSkin, -1);
    Seconds(2);
    EXPECT_EQ(GameManager::Instance->currentGameState, GameState::PLAYING);
    EXPECT_EQ(GameBase::CurrentLevel(), 19);
    EXPECT_EQ(VisiblePopups(), nlohmann::json::array({"PopupInGame"}));
}

}  // namespace
