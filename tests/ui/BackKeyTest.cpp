// The back key (Android's back button, `escape` on desktop): UiManager hands it to the top-most
// shown popup, which acts as its own back or close button; the home screen ignores it, and so
// does everything while a cover (fader, splash, full-screen ad) takes the input.
#include <gtest/gtest.h>

#include "tests/ui/UiShellTest.h"

#include <nlohmann/json.hpp>

#include "core/Fading.h"
#include "core/GameBase.h"
#include "core/GameManager.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "ui/PopupEndGame.h"
#include "ui/PopupHome.h"
#include "ui/PopupInGame.h"
#include "ui/PopupSetting.h"
#include "ui/UiManager.h"

namespace {

class BackKeyTest : public UiShellTest {
protected:
    void PressBack() {
        eng::Input::InjectKeyDown(eng::Key::Escape);
        eng::Input::InjectKeyUp(eng::Key::Escape);
        Step(2);
    }
    // Until the fader has lifted again (or 3 s).
    void UntilClear() {
        for (int i = 0; i < 180 && Fading::Instance->IsCovering(); ++i)
            Step(1);
    }
};

TEST_F(BackKeyTest, BackDuringALevelGoesHomeAndOnTheHomeScreenDoesNothing) {
    ASSERT_EQ(VisiblePopups(), nlohmann::json::array({"PopupInGame"}));
    ASSERT_EQ(ui().TopMostShownPopup(), ui().popupInGame.get());
    PressBack();
    EXPECT_EQ(GameManager::Instance->currentGameState, GameState::STOP) << "the HUD's Back";
    EXPECT_TRUE(Fading::Instance->IsCovering());
    // While the cover is up the key reaches nothing.
    PressBack();
    UntilClear();
    EXPECT_EQ(VisiblePopups(), nlohmann::json::array({"PopupHome"}));
    EXPECT_EQ(GameManager::Instance->currentGameState, GameState::PREPARE);

    const int level = GameBase::CurrentLevel();
    PressBack();
    Seconds(1);
    EXPECT_EQ(VisiblePopups(), nlohmann::json::array({"PopupHome"}));
    EXPECT_EQ(GameManager::Instance->currentGameState, GameState::PREPARE);
    EXPECT_EQ(GameBase::CurrentLevel(), level);
    EXPECT_FALSE(Fading::Instance->IsCovering());
}

TEST_F(BackKeyTest, BackClosesTheSettingsAndTheTopMostPopupIsTheOneThatActs) {
    GameManager::Instance->PrepareGame();
    ASSERT_TRUE(Click(ui().popupHome->btnSetting.get()));
    ASSERT_EQ(VisiblePopups(), nlohmann::json::array({"PopupSetting"}));
    PressBack();
    EXPECT_EQ(VisiblePopups(), nlohmann::json::array({"PopupHome"}));

    // Two popups up: only the one drawn last gets the key.
    CountingPopup* over = AddPopup("PopupOverHome");
    over->Show();
    EXPECT_EQ(ui().TopMostShownPopup(), ui().popupHome.get()) << "not one of UiManager's popups";
    ui().popupDebug = over;
    EXPECT_EQ(ui().TopMostShownPopup(), over);
    PressBack();
    EXPECT_TRUE(over->IsShown()) << "a popup without an override ignores the key";
    EXPECT_TRUE(ui().popupHome->IsShown());
}

TEST_F(BackKeyTest, BackOnAnEndScreenActsAsItsContinue) {
    struct Case {
        const char* what;
        bool win;
        int levelAfter;
    } cases[] = {{"win: on to the next level", true, 4}, {"lose: the same level again", false, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameBase::SetCurrentLevel(3);
        GameManager::Instance->currentGameState = GameState::STOP;
        eng::Time::SetTimeScale(1);
        PopupEndGame* screen = c.win ? ui().popupEndGameWIN.get() : ui().popupEndGameLOSE.get();
        ui().popupInGame->Hide();
        screen->Show();
        ASSERT_EQ(ui().TopMostShownPopup(), screen);
        PressBack();
        PressBack();  // a second press does not continue twice
        Seconds(0.2f);
        EXPECT_EQ(GameBase::CurrentLevel(), c.levelAfter);
        EXPECT_TRUE(Fading::Instance->IsCovering()) << "on its way into the next game";
        UntilClear();
        EXPECT_EQ(GameManager::Instance->currentGameState, GameState::PLAYING);
        EXPECT_EQ(GameBase::CurrentLevel(), c.levelAfter);
    }
}

}  // namespace
