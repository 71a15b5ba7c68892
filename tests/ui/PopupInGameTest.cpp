// The HUD: level number, key panel, back / restart / skip (only while playing), the skip video's
// reward and the end button.
#include "tests/ui/UiShellTest.h"

#include <vector>

#include "core/Fading.h"
#include "core/GameBase.h"
#include "core/GameManager.h"
#include "core/LevelManager.h"
#include "engine/core/Messages.h"
#include "engine/platform/Platform.h"
#include "ui/PopupInGame.h"

class PopupInGameTest : public UiShellTest {
protected:
    PopupInGame& hud() { return *ui().inGame(); }
    std::vector<bool> KeysShown() {
        std::vector<bool> out;
        eng::GameObject* panel = hud().keyPanel.get();
        for (size_t i = 0; i < panel->childCount(); ++i)
            out.push_back(panel->child(i)->activeSelf());
        return out;
    }
};

TEST_F(PopupInGameTest, ShowingWritesTheLevelAndTheKeysHeld) {
    ASSERT_TRUE(ui().inGame());
    ASSERT_EQ(hud().keyPanel->childCount(), 3u);
    GameBase::SetCurrentLevel(27);
    GameBase::SetCollectedKey(2);
    GameBase::SetShowKeyPanelOnInGame(false);
    hud().Show();
    EXPECT_EQ(hud().levelText->text, "27");
    EXPECT_FALSE(hud().keyPanel->activeSelf());  // keys held, but no level with a key seen yet

    GameBase::SetShowKeyPanelOnInGame(true);
    hud().Show();
    EXPECT_TRUE(hud().keyPanel->activeSelf());
    EXPECT_EQ(KeysShown(), (std::vector<bool>{true, true, false}));

    // The key pickup's message refreshes the panel.
    GameBase::SetCollectedKey(5);
    EXPECT_EQ(eng::Messages::Send(ui().popupInGame->gameObject(), "UpdateKeyPanel"), 1);
    EXPECT_EQ(KeysShown(), (std::vector<bool>{true, true, true}));
    GameBase::SetCollectedKey(0);
    hud().UpdateKeyPanel();
    EXPECT_EQ(KeysShown(), (std::vector<bool>{false, false, false}));
}

TEST_F(PopupInGameTest, TheKeyPanelShowsItsSlotsAndPopsAKeyThatArrives) {
    ASSERT_TRUE(hud().keySlots);
    eng::GameObject* slots = hud().keySlots.get();
    ASSERT_EQ(slots->childCount(), hud().keyPanel->childCount());  // an empty key under each key

    GameBase::SetShowKeyPanelOnInGame(false);
    hud().Show();
    EXPECT_FALSE(slots->activeSelf());  // hidden together with the panel

    GameBase::SetShowKeyPanelOnInGame(true);
    GameBase::SetCollectedKey(1);
    hud().Show();
    EXPECT_TRUE(slots->activeSelf());
    EXPECT_EQ(KeysShown(), (std::vector<bool>{true, false, false}));
    eng::GameObject* first = hud().keyPanel->child(0);
    EXPECT_EQ(first->transform().localScale().x, 1);  // laid out on showing, no pop

    // A pickup: the new key pops in from small and settles at its own size exactly.
    GameBase::SetCollectedKey(2);
    hud().UpdateKeyPanel();
    eng::GameObject* second = hud().keyPanel->child(1);
    EXPECT_LT(second->transform().localScale().x, 0.5f);
    EXPECT_EQ(first->transform().localScale().x, 1);
    Seconds(0.2f);
    EXPECT_GT(second->transform().localScale().x, 0.5f);
    Seconds(0.3f);
    EXPECT_EQ(second->transform().localScale().x, 1);
    EXPECT_EQ(second->transform().localScale().y, 1);

    // Keys spent in the chest room while a pop runs: the slots empty and the sizes are whole.
    GameBase::SetCollectedKey(3);
    hud().UpdateKeyPanel();
    GameBase::SetCollectedKey(0);
    hud().UpdateKeyPanel();
    EXPECT_EQ(KeysShown(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(hud().keyPanel->child(2)->transform().localScale().x, 1);
    for (size_t i = 0; i < slots->childCount(); ++i)
        EXPECT_TRUE(slots->child(i)->activeSelf());
}

TEST_F(PopupInGameTest, BackAndRestartActOnlyWhilePlaying) {
    GameManager::Instance->currentGameState = GameState::STOP;
    int restarts = 0;
    LevelManager::Instance->actionsOnForeceRestart.AddListener([&] { ++restarts; });
    ASSERT_TRUE(Click(hud().btnBack.get()));
    ASSERT_TRUE(Click(hud().btnRestart.get()));
    EXPECT_FALSE(Fading::Instance->needFadeOut());
    EXPECT_EQ(restarts, 0);

    GameManager::Instance->currentGameState = GameState::PLAYING;
    ASSERT_TRUE(Click(hud().btnRestart.get()));
    EXPECT_EQ(GameManager::Instance->currentGameState, GameState::STOP);
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(LevelManager::Instance->actionsOnForeceRestart.listenerCount(), 0u);  // invoked once, cleared
    EXPECT_TRUE(Fading::Instance->needFadeOut());
    // The fade rebuilds the level and play starts again on the same level number.
    Seconds(3);
    EXPECT_EQ(GameManager::Instance->currentGameState, GameState::PLAYING);
    EXPECT_EQ(GameBase::CurrentLevel(), 1);
    EXPECT_EQ(VisiblePopups(), nlohmann::json::array({"PopupInGame"}));

    AdManager* ads = AddAdFacade();
    ads->allowShowBanner = true;
    ASSERT_TRUE(Click(hud().btnBack.get()));
    EXPECT_EQ(GameManager::Instance->currentGameState, GameState::STOP);
    EXPECT_FALSE(ads->allowShowBanner);
    Seconds(3);
    EXPECT_EQ(GameManager::Instance->currentGameState, GameState::PREPARE);
    EXPECT_EQ(VisiblePopups(), nlohmann::json::array({"PopupHome"}));
    EXPECT_EQ(restarts, 1);
}

TEST_F(PopupInGameTest, SkipLogsAtOnceAndOnlyAGrantedRewardAdvances) {
    // Analytics events go out on phones only.
    struct PhoneForThisTest {
        PhoneForThisTest() { eng::Platform::SetKind(eng::Platform::Kind::Android); }
        ~PhoneForThisTest() { eng::Platform::SetKind(eng::Platform::Kind::Desktop); }
    } phone;
    // Without the ad facade skip does nothing at all.
    ASSERT_TRUE(Click(hud().btnSkip.get()));
    EXPECT_EQ(CountLog("Analytics: level_skipped"), 0);

    AdManager* ads = AddAdFacade();
    ads->AdRewardIsLoaded = true;
    hud().Show();  // subscribes its video button
    Step(1);
    EXPECT_TRUE(hud().videoBtnToUpdateState->interactable());
    ads->AdRewardIsLoaded = false;
    Step(1);
    EXPECT_FALSE(hud().videoBtnToUpdateState->interactable());
    ASSERT_TRUE(hud().videoBtnToUpdateState->fetchIcon);
    EXPECT_TRUE(hud().videoBtnToUpdateState->fetchIcon->activeSelf());

    // The button is disabled while no video is ready; press it from code as the handler would run.
    hud().OnClickBtnSkip();
    EXPECT_EQ(CountLog("Analytics: level_skipped level_name=1"), 1);
    EXPECT_TRUE(ads->adsRewardCallback.Contains(&hud(), "PopupInGame::OnRewardCallback"));
    // The video closes early: nothing moves.
    Seconds(1);
    EXPECT_EQ(GameBase::CurrentLevel(), 1);
    EXPECT_EQ(GameManager::Instance->currentGameState, GameState::PLAYING);

    GrantReward(ads);
    EXPECT_EQ(GameBase::CurrentLevel(), 2);
    EXPECT_TRUE(Fading::Instance->needFadeOut());

    // Not while the level is over.
    GameManager::Instance->currentGameState = GameState::STOP;
    const int logged = CountLog("Analytics: level_skipped");
    hud().OnClickBtnSkip();
    EXPECT_EQ(CountLog("Analytics: level_skipped"), logged);

    hud().Hide();
    EXPECT_FALSE(ads->updateVideoBtns.Contains(&hud(), "PopupInGame::UpdateVideoBtn"));
}

TEST_F(PopupInGameTest, TheEndButtonWinsTheLevelOnce) {
    ASSERT_EQ(hud().btnEndGame->gameObject()->name(), "BtnEndGame");
    ASSERT_TRUE(Click(hud().btnEndGame.get()));
    EXPECT_EQ(GameManager::Instance->currentGameState, GameState::STOP);
    EXPECT_EQ(CountLog("EndGame WIN Car"), 1);
    ASSERT_TRUE(Click(hud().btnEndGame.get()));
    EXPECT_EQ(CountLog("EndGame WIN"), 1);
}
