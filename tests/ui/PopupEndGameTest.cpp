// The win and lose screens in the gameplay scene: the coin award and its video multiplier, the
// roads out of both screens (continue, granted and abandoned videos, the city, the free-skin and
// rating hand-overs), interstitial pacing and the models standing in the screens.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "tests/gameplay/PlayingLevelTest.h"

#include <filesystem>
#include <string>
#include <vector>

#include "core/Fading.h"
#include "core/GameBase.h"
#include "core/GameConfig.h"
#include "core/GameManager.h"
#include "core/Level.h"
#include "engine/anim/Animator.h"
#include "engine/content/ContentPaths.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Random.h"
#include "engine/platform/Rng.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderModule.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "services/AdManager.h"
#include "ui/PopupBase.h"
#include "ui/PopupEndGame.h"
#include "ui/TextCounter.h"
#include "ui/UiManager.h"

namespace {

// A stand-in for the popups the end screens hand over to.
class EndGameTestPopup : public PopupBase {
    ENG_COMPONENT(EndGameTestPopup)
    int shown = 0;
    void OnShown() override { ++shown; }
};

// A seed whose first draw of Range(minInclusive, maxExclusive) is `wanted`.
uint32_t SeedDrawing(int wanted, int minInclusive, int maxExclusive) {
    for (uint32_t seed = 1;; ++seed) {
        eng::Rng rng(seed);
        if (rng.Range(minInclusive, maxExclusive) == wanted) return seed;
    }
}

class PopupEndGameTest : public PlayingLevelTest {
protected:
    void SetUp() override {
        PlayingLevelTest::SetUp();
        ASSERT_TRUE(UiManager::Instance);
        win_ = UiManager::Instance->popupEndGameWIN.get();
        lose_ = UiManager::Instance->popupEndGameLOSE.get();
        ASSERT_NE(win_, nullptr);
        ASSERT_NE(lose_, nullptr);
        config_ = GameManager::Instance->gameConfig.get();
        ASSERT_NE(config_, nullptr);
        GameBase::SetCurrentLevel(1);
        // As after the end of a level: play is over and game time runs at scale 1.
        GameManager::Instance->currentGameState = GameState::STOP;
        eng::Time::SetTimeScale(1);
    }

    // The ad facade with no adapter behind it, a video ready: videos are granted by the test.
    AdManager* AddAdFacade() {
        auto* ads = eng::GameObject::Create("AdServices")->AddComponent<AdManager>();
        ads->AdRewardIsLoaded = true;
        EXPECT_EQ(AdManager::Instance.get(), ads);
        return ads;
    }
    // What the adapter does when a video closes with its reward earned.
    static void GrantReward(AdManager* ads) {
        ads->adsRewardCallback.Invoke();
        ads->adsRewardCallback.Clear();
    }
    void ShowWin(WinType winType = WinType::Car) {
        win_->winType = winType;
        win_->Show();
    }
    void Click(const eng::Ref<eng::GameObject>& button) {
        ASSERT_TRUE(button);
        auto* b = button->GetComponent<eng::Button>();
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->Click()) << button->name();
    }
    void Seconds(float s) { Step(static_cast<int>(s / kFrame) + 1); }
    static bool Active(const eng::Ref<eng::GameObject>& g) { return g && g->activeSelf(); }

    PopupEndGame* win_ = nullptr;
    PopupEndGame* lose_ = nullptr;
    GameConfig* config_ = nullptr;
};

TEST_F(PopupEndGameTest, WinPaysTwiceTheRoundedDrawAndTheVideoPaysTheRestOfTheMultiple) {
    config_->WinningMoneyMin = 20;
    config_->WinningMoneyMax = 60;
    config_->WinningMoneyMultipleAfterWatchVideo = 5;
    GameBase::SetTotalCoins(100);
    AdManager* ads = AddAdFacade();
    eng::Random::Seed(SeedDrawing(47, 20, 60));
    ShowWin();
    EXPECT_EQ(GameBase::TotalCoins(), 180);  // 47 -> 40, doubled, paid at once
    EXPECT_EQ(win_->_addingCoins, 80);
    Seconds(0.5f);
    EXPECT_EQ(win_->addingCoinsText->Value(), 80);
    EXPECT_EQ(win_->multipleAddingCoinsText->Value(), 400);

    Click(win_->btnVideo);
    EXPECT_TRUE(ads->adsRewardCallback.Contains(win_, "PopupEndGame::EndGameWinRewardCallback"));
    GrantReward(ads);
    EXPECT_EQ(GameBase::TotalCoins(), 180);  // the extra comes 0.1 s later
    Seconds(0.12f);
    EXPECT_EQ(GameBase::TotalCoins(), 500);  // 320 more: five times the award in all
    EXPECT_FALSE(Active(win_->btnVideo));
    EXPECT_EQ(GameBase::CurrentLevel(), 1);
    Seconds(0.12f);
    EXPECT_EQ(GameBase::CurrentLevel(), 2);
    EXPECT_TRUE(Fading::Instance->needFadeOut());
}

TEST_F(PopupEndGameTest, BonusLevelPaysTwiceTheMoneyGatheredWhateverTheRange) {
    level_->type = LevelType::BONUS;
    level_->bonusMoney = 35;
    config_->WinningMoneyMin = 500;
    config_->WinningMoneyMax = 900;
    GameBase::SetTotalCoins(0);
    ShowWin(WinType::Bonus);
    EXPECT_EQ(GameBase::TotalCoins(), 70);
    EXPECT_TRUE(Active(win_->optionBonus));
    EXPECT_FALSE(Active(win_->optionCar));
}

TEST_F(PopupEndGameTest, LevelEndShowsTheWinScreenOfItsKindAfterTwoSeconds) {
    GameManager::Instance->currentGameState = GameState::PLAYING;
    GameManager::Instance->EndGame(EndGameType::WIN, false, WinType::Girl);
    Seconds(1.9f);
    EXPECT_FALSE(win_->IsShown());
    Seconds(0.2f);
    ASSERT_TRUE(win_->IsShown());
    EXPECT_TRUE(Active(win_->optionGirl));
    for (const auto* other : {&win_->optionCar, &win_->optionDoor, &win_->optionBonus})
        EXPECT_FALSE(Active(*other));
    ASSERT_TRUE(win_->girlAnimator);
    ASSERT_TRUE(win_->modelAnimator);
    EXPECT_TRUE(win_->girlAnimator->gameObject()->IsChildOf(win_->optionGirl.get()));
    Seconds(0.3f);
    EXPECT_EQ(win_->girlAnimator->CurrentStateName(), "Victory");
    EXPECT_NE(win_->modelAnimator->CurrentStateName(), "Idle");
}

TEST_F(PopupEndGameTest, LoseScreenShowsTheSadOutfit) {
    lose_->Show();
    ASSERT_TRUE(lose_->modelAnimator);
    EXPECT_TRUE(lose_->modelAnimator->gameObject()->IsChildOf(lose_->modelLoseTfs.get()));
    Seconds(0.3f);
    EXPECT_NE(lose_->modelAnimator->CurrentStateName(), "Idle");
}

TEST_F(PopupEndGameTest, LoseContinueReplaysTheSameLevel) {
    GameBase::SetCurrentLevel(3);
    lose_->Show();
    EXPECT_EQ(lose_->_addingCoins, 0);
    Click(lose_->btnContinue);  // no facade: the interstitial request is over at once
    Seconds(0.12f);
    EXPECT_TRUE(Fading::Instance->needFadeOut());
    Seconds(3);
    EXPECT_EQ(GameBase::CurrentLevel(), 3);
    EXPECT_EQ(GameManager::Instance->currentGameState, GameState::PLAYING);
    EXPECT_FALSE(lose_->IsShown());
}

TEST_F(PopupEndGameTest, GrantedSkipVideoAdvancesTheLevel) {
    GameBase::SetCurrentLevel(3);
    AdManager* ads = AddAdFacade();
    lose_->Show();
    Click(lose_->btnVideo);
    ASSERT_TRUE(ads->adsRewardCallback.Contains(lose_, "PopupEndGame::EndGameLoseRewardCallback"));
    GrantReward(ads);
    Seconds(0.12f);
    EXPECT_EQ(GameBase::CurrentLevel(), 4);
    EXPECT_FALSE(Active(lose_->btnVideo));
    Seconds(3);
    EXPECT_EQ(GameBase::CurrentLevel(), 4);
    EXPECT_EQ(GameManager::Instance->currentGameState, GameState::PLAYING);
}

TEST_F(PopupEndGameTest, VideoClosedBeforeItsRewardChangesNothing) {
    AdManager* ads = AddAdFacade();
    for (PopupEndGame* popup : {win_, lose_}) {
        SCOPED_TRACE(ToString(popup->type));
        GameBase::SetCurrentLevel(5);
        popup->Show();
        const int coins = GameBase::TotalCoins();
        Click(popup->btnVideo);
        ads->adsRewardCallback.Clear();  // closed early: the adapter drops the reward
        Seconds(1);
        EXPECT_EQ(GameBase::TotalCoins(), coins);
        EXPECT_EQ(GameBase::CurrentLevel(), 5);
        EXPECT_TRUE(popup->IsShown());
        EXPECT_TRUE(Active(popup->btnVideo));
        EXPECT_TRUE(Active(popup->btnContinue));
        EXPECT_FALSE(Fading::Instance->needFadeOut());
        popup->Hide();
    }
}

TEST_F(PopupEndGameTest, QuickDoubleTapsContinueOnceAndAVideoRetriedAfterAnEarlyClosePaysOnce) {
    config_->WinningMoneyMultipleAfterWatchVideo = 5;
    AdManager* ads = AddAdFacade();
    GameBase::SetCurrentLevel(1);
    ShowWin();
    Click(win_->btnContinue);
    Click(win_->btnContinue);  // the second tap lands before the screen has gone
    Seconds(0.3f);
    EXPECT_EQ(GameBase::CurrentLevel(), 2) << "one level on, not two";

    // The next showing: a video closed early, asked for again and watched to its reward.
    GameManager::Instance->currentGameState = GameState::STOP;
    Seconds(1);
    ShowWin();
    const int paid = win_->_addingCoins;
    const int coins = GameBase::TotalCoins();
    Click(win_->btnVideo);
    Click(win_->btnVideo);
    EXPECT_EQ(ads->adsRewardCallback.Count(), 1u);
    GrantReward(ads);
    win_->EndGameWinRewardCallback();  // a second raise before the screen has gone changes nothing
    Seconds(0.3f);
    EXPECT_EQ(GameBase::TotalCoins(), coins + paid * 4) << "five times the award in all, once";
    EXPECT_EQ(GameBase::CurrentLevel(), 3);
    Click(win_->btnContinue);  // too late: the screen is on its way out
    Seconds(0.3f);
    EXPECT_EQ(GameBase::CurrentLevel(), 3);
}

// The ad facade outlives scenes: handlers left by an end screen that is gone (a scene change
// while it showed) must do nothing when the facade raises them.
TEST_F(PopupEndGameTest, HandlersLeftByAScreenThatIsGoneDoNothing) {
    AdManager* ads = AddAdFacade();
    GameBase::SetCurrentLevel(5);
    win_->Show();
    Click(win_->btnVideo);
    Click(win_->btnContinue);
    ASSERT_EQ(ads->updateVideoBtns.Count(), 1u);
    ASSERT_EQ(ads->adsRewardCallback.Count(), 1u);
    ASSERT_EQ(ads->adsInterCallback.Count(), 1u);  // it takes itself off 0.1 s after it ran
    eng::Destroy(win_->gameObject());
    win_ = nullptr;
    Step(2);
    const int coins = GameBase::TotalCoins();
    ads->adsInterCallback.Invoke();
    GrantReward(ads);
    Seconds(0.5f);  // updateVideoBtns is raised every frame meanwhile
    EXPECT_EQ(GameBase::TotalCoins(), coins);
    EXPECT_EQ(GameBase::CurrentLevel(), 5);
}

TEST_F(PopupEndGameTest, VideoButtonFollowsVideoAvailabilityWhileShown) {
    AdManager* ads = AddAdFacade();
    win_->Show();
    auto* button = win_->videoBtnToUpdateState.get();
    ASSERT_NE(button, nullptr);
    ads->AdRewardIsLoaded = false;
    Step(1);
    EXPECT_FALSE(button->interactable());
    ads->AdRewardIsLoaded = true;
    Step(1);
    EXPECT_TRUE(button->interactable());
    win_->Hide();
    EXPECT_FALSE(ads->updateVideoBtns.Contains(win_, "PopupEndGame::UpdateVideoBtn"));
}

TEST_F(PopupEndGameTest, CityOpeningLevelOffersOnlyTheCityButton) {
    const int cityLevel = win_->CityOpeningLevel();
    ASSERT_GT(cityLevel, 0);
    GameBase::SetCurrentLevel(cityLevel);
    ASSERT_EQ(win_->cityScene, "City");
    ShowWin();
    EXPECT_TRUE(Active(win_->btnCity));
    EXPECT_FALSE(Active(win_->btnVideo));
    EXPECT_FALSE(Active(win_->btnContinue));
    win_->Hide();

    GameBase::SetCurrentLevel(cityLevel + 1);
    ShowWin();
    EXPECT_FALSE(Active(win_->btnCity));
    EXPECT_TRUE(Active(win_->btnVideo));
    EXPECT_TRUE(Active(win_->btnContinue));
    win_->Hide();

    // Without the city scene the city level's win goes on like any other.
    GameBase::SetCurrentLevel(cityLevel);
    win_->cityScene = "NoSuchCity";
    ShowWin();
    EXPECT_FALSE(Active(win_->btnCity));
    EXPECT_TRUE(Active(win_->btnContinue));
}

TEST_F(PopupEndGameTest, CityButtonOpensTheCityTutorialOnTheNextLevel) {
    const int cityLevel = win_->CityOpeningLevel();
    GameBase::SetCurrentLevel(cityLevel);
    ShowWin();
    win_->OnClickBtnBuild();
    EXPECT_EQ(GameBase::CurrentLevel(), cityLevel + 1);
    EXPECT_TRUE(GameBase::IsTriggerTutorialCity);
    Step(2);
    ASSERT_NE(eng::SceneManager::GetActiveScene(), nullptr);
    EXPECT_EQ(eng::SceneManager::GetActiveScene()->name(), "City");
    EXPECT_FALSE(GameBase::IsTriggerTutorialCity);  // taken by the city screen
    GameBase::IsTriggerTutorialCity = false;
}

TEST_F(PopupEndGameTest, CityButtonWithoutACitySceneStaysOnTheWinScreen) {
    win_->cityScene = "NoSuchCity";
    const int cityLevel = win_->CityOpeningLevel();
    GameBase::SetCurrentLevel(cityLevel);
    ShowWin();
    eng::Log::ClearCapture();
    win_->OnClickBtnBuild();
    Step(2);
    EXPECT_TRUE(eng::Log::Contains("no \"NoSuchCity\" scene"));
    EXPECT_EQ(GameBase::CurrentLevel(), cityLevel);
    EXPECT_FALSE(GameBase::IsTriggerTutorialCity);
    EXPECT_TRUE(win_->IsShown());
}

// Which screen follows Continue on the win screen of a level, with the hand-over popups in place.
TEST_F(PopupEndGameTest, ContinueHandsOverToTheFreeSkinOfferOrTheRatingPrompt) {
    auto* freeSkin = eng::GameObject::Create("FreeSkin")->AddComponent<EndGameTestPopup>();
    auto* rate = eng::GameObject::Create("Rate")->AddComponent<EndGameTestPopup>();
    UiManager::Instance->popupGetFreeSkin = freeSkin;
    UiManager::Instance->popupRate = rate;
    struct Case {
        int wonLevel;
        bool rated;
        int freeSkinShows, rateShows;
    };
    const Case cases[] = {{6, false, 1, 0}, {12, false, 1, 0}, {7, false, 0, 1}, {17, false, 0, 1},
                          {27, true, 0, 0}, {5, false, 0, 0},  {8, false, 0, 0}, {18, false, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("won level " + std::to_string(c.wonLevel));
        freeSkin->shown = rate->shown = 0;
        GameBase::SetRatingGame(c.rated);
        GameBase::SetCurrentLevel(c.wonLevel);
        ShowWin();
        Click(win_->btnContinue);
        Seconds(0.12f);
        EXPECT_EQ(GameBase::CurrentLevel(), c.wonLevel + 1);
        EXPECT_EQ(freeSkin->shown, c.freeSkinShows);
        EXPECT_EQ(rate->shown, c.rateShows);
        const bool handedOver = c.freeSkinShows + c.rateShows > 0;
        EXPECT_EQ(win_->IsShown(), !handedOver);
        EXPECT_EQ(Fading::Instance->needFadeOut(), !handedOver);
        Seconds(3);  // any fade runs through before the next case
        GameManager::Instance->currentGameState = GameState::STOP;
        win_->Hide();
        freeSkin->Hide();
        rate->Hide();
    }
}

TEST_F(PopupEndGameTest, WithoutTheHandOverPopupsContinueGoesOnToTheNextLevel) {
    UiManager::Instance->popupGetFreeSkin = nullptr;
    UiManager::Instance->popupRate = nullptr;
    GameBase::SetCurrentLevel(6);
    ShowWin();
    Click(win_->btnContinue);
    Seconds(0.12f);
    EXPECT_EQ(GameBase::CurrentLevel(), 7);
    EXPECT_TRUE(Fading::Instance->needFadeOut());
}

TEST_F(PopupEndGameTest, InterstitialPacingCountsBothScreensUpToItsCap) {
    AdManager* ads = AddAdFacade();
    GameBase::SetCountLevelWinShowAds(3);
    ads->waitingLevelCounToShowInterstitial = 0;
    const std::vector<int> expected = {1, 2, 3, 3, 3};
    for (size_t i = 0; i < expected.size(); ++i) {
        PopupEndGame* popup = i % 2 ? lose_ : win_;
        popup->Show();
        EXPECT_EQ(ads->waitingLevelCounToShowInterstitial, expected[i]) << "showing " << i;
        popup->Hide();
    }
}

TEST_F(PopupEndGameTest, ModelBuilderReplacesTheAnchorWithAnAnimatedCopyOnTheUiLayer) {
    eng::GameObject* anchor = eng::GameObject::Create("Anchor");
    eng::GameObject* oldA = eng::GameObject::Create("OldA", anchor);
    eng::GameObject* oldB = eng::GameObject::Create("OldB", anchor);
    eng::Ref<eng::GameObject> refA = oldA, refB = oldB;
    GameBase::SetSelectingSkin(1);
    auto source = eng::Resources::LoadTemplate("MainCharacter_1");
    ASSERT_TRUE(source && source->FindChild("baseballBat"));
    // A bat switched on in the template (a level's outfit could carry one) stays off in the copy.
    source->FindChild("baseballBat")->SetActive(true);

    eng::GameObject* copy = win_->UpdateModelOnTop(anchor);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(oldA->activeSelf());
    EXPECT_FALSE(oldB->activeSelf());
    EXPECT_EQ(copy->parent(), anchor);
    EXPECT_TRUE(copy->activeSelf());
    EXPECT_EQ(copy->transform().localPosition(), eng::Vec3(0, 0, 0));
    EXPECT_EQ(copy->transform().localScale(), eng::Vec3(1, 1, 1));
    ASSERT_NE(copy->GetComponent<eng::Animator>(), nullptr);
    EXPECT_EQ(win_->modelAnimator.get(), copy->GetComponent<eng::Animator>());
    const auto renderers = copy->GetComponentsInChildren<eng::Renderer>(true);
    ASSERT_FALSE(renderers.empty());
    for (eng::Renderer* r : renderers)
        EXPECT_EQ(r->sortingLayer, "UI") << r->gameObject()->name();
    // The play camera leaves the copy's object layer out: only the popup draws the model.
    eng::Camera* play = eng::Camera::main();
    ASSERT_NE(play, nullptr);
    copy->Walk([play](eng::GameObject* g) {
        EXPECT_FALSE(play->SeesLayer(g->layer())) << g->name();
        return true;
    });
    // No bat in the copy, and the template keeps its own for the levels.
    copy->Walk([](eng::GameObject* g) {
        EXPECT_FALSE(g->name() == "baseballBat" && g->activeInHierarchy());
        return true;
    });
    EXPECT_TRUE(source->FindChild("baseballBat")->activeSelf());

    Seconds(0.45f);
    EXPECT_TRUE(refA);
    Seconds(0.1f);
    EXPECT_FALSE(refA);  // 0.5 s
    EXPECT_TRUE(refB);
    Seconds(0.25f);
    EXPECT_FALSE(refB);  // 0.75 s
}

// The canvas draws after the world: the model must still show inside the panel, over the stage.
TEST_F(PopupEndGameTest, ModelIsDrawnInsideThePanel) {
    lose_->Show();
    Seconds(0.5f);
    const std::string path = (std::filesystem::temp_directory_path() / "pinheist-endgame-model.png").string();
    std::string error;
    ASSERT_TRUE(world_->GetModule<eng::RenderModule>()->Screenshot(path, &error)) << error;
    SDL_Surface* raw = IMG_Load(path.c_str());
    ASSERT_NE(raw, nullptr);
    SDL_Surface* shot = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    auto brightness = [shot](eng::Vec2 p) {
        const auto* px = static_cast<const uint8_t*>(shot->pixels) + static_cast<int>(p.y) * shot->pitch +
                         static_cast<int>(p.x) * 4;
        return (px[0] + px[1] + px[2]) / (3 * 255.0f);
    };
    const eng::Rect model = lose_->modelLoseTfs->GetComponent<eng::RectTransform>()->ScreenRect();
    auto* view = lose_->modelLoseTfs->GetComponent<PopupModelView>();
    ASSERT_NE(view, nullptr);
    // The outfit's dark body 0.1 units below its origin (below the stripe), the light sky of the
    // stage beside it. The test screen is 1080 wide: one reference pixel per screen pixel.
    const eng::Vec2 body{model.x + model.w / 2, model.y + model.h / 2 + 0.1f * view->pixelsPerUnit};
    EXPECT_LT(brightness(body), 0.4f);
    EXPECT_GT(brightness({body.x + model.w * 0.9f, body.y}), 0.7f);
    SDL_FreeSurface(shot);
    std::filesystem::remove(path);
}

TEST_F(PopupEndGameTest, GirlModelComesWithoutItsRope) {
    eng::GameObject* anchor = eng::GameObject::Create("Anchor");
    eng::GameObject* copy = win_->UpdateGirlOnTop(anchor);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(win_->girlAnimator.get(), copy->GetComponent<eng::Animator>());
    copy->Walk([](eng::GameObject* g) {
        EXPECT_FALSE(g->name() == "Rope" && g->activeInHierarchy());
        return true;
    });
}

TEST_F(PopupEndGameTest, MissingOutfitTemplateIsReportedAndTheScreenStillWorks) {
    GameBase::SetSelectingSkin(999);
    GameBase::SetTotalCoins(0);
    eng::Log::ClearCapture();
    lose_->Show();
    EXPECT_TRUE(eng::Log::Contains("MainCharacter_999"));
    ShowWin(WinType::Door);
    EXPECT_GT(GameBase::TotalCoins(), 0);
    EXPECT_TRUE(win_->IsShown());
    Step(3);
}

}  // namespace
