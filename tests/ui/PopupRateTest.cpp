// The rating prompt: its "don't ask again" toggle, the store link, the way out through the fader,
// and when the win screen shows it.
#include <gtest/gtest.h>

#include "tests/ui/UiShellTest.h"

#include <string>
#include <vector>

#include "core/GameBase.h"
#include "engine/core/Time.h"
#include "engine/platform/LinkOpener.h"
#include "ui/PopupEndGame.h"
#include "ui/PopupHome.h"
#include "ui/PopupRate.h"

namespace {

// Reaches the prompt by both its ways in, the home screen's button and the win screen's Continue,
// and judges the result by the visible popups, the stored rating flag and the links handed to the
// opener.
class PopupRateTest : public UiShellTest {
protected:
    void SetUp() override {
        UiShellTest::SetUp();
        eng::LinkOpener::SetHeadless(true);
        // The list of opened links is static, so whatever an earlier test left is dropped before
        // the checks here compare it.
        eng::LinkOpener::DrainOpened();
        GameManager::Instance->currentGameState = GameState::STOP;
        eng::Time::SetTimeScale(1);
        popup_ = dynamic_cast<PopupRate*>(ui().popupRate.get());
        ASSERT_NE(popup_, nullptr);
        GameManager::Instance->PrepareGame();  // between games, on the home screen
    }
    void Open() {
        ui().popupHome->Show();
        ASSERT_TRUE(Click(ui().popupHome->btnRate.get()));
        // The exact list also proves that the home screen closed when the prompt opened.
        ASSERT_EQ(VisiblePopups(), nlohmann::json::array({"PopupRate"}));
    }
    // Wins level `won` and presses Continue; what shows next.
    nlohmann::json AfterWinning(int won) {
        PopupEndGame* win = ui().popupEndGameWIN.get();
        GameBase::SetCurrentLevel(won);
        // Hidden so that the returned list holds only what winning brings up.
        ui().popupHome->Hide();
        win->Show();
        EXPECT_TRUE(Click(win->btnContinue.get()));
        // Long enough for the prompt to appear, but too short for a fade into the next level to
        // finish. Without the prompt, the win screen is therefore still listed.
        Seconds(0.2f);
        return VisiblePopups();
    }

    PopupRate* popup_ = nullptr;
};

TEST_F(PopupRateTest, TheToggleWritesTheFlagBothWaysAndExitLeavesWithoutTheStore) {
    Open();
    popup_->toggle->SetIsOn(true);
    EXPECT_TRUE(GameBase::RatingGame());
    EXPECT_EQ(CountLog("Toggle status: True"), 1);
    popup_->toggle->SetIsOn(false);
    EXPECT_FALSE(GameBase::RatingGame());
    EXPECT_EQ(CountLog("Toggle status: False"), 1);
    // Left on, so the check after the exit can show that leaving keeps the player's choice.
    popup_->toggle->SetIsOn(true);

    ASSERT_TRUE(Click(popup_->btnExit.get()));
    popup_->OnClickedBtnExit();  // tapped twice: one fade
    Seconds(1.5f);
    EXPECT_EQ(VisiblePopups(), nlohmann::json::array({"PopupHome"}));
    EXPECT_TRUE(GameBase::RatingGame());
    EXPECT_TRUE(eng::LinkOpener::DrainOpened().empty());
}

TEST_F(PopupRateTest, RatingOpensTheStorePageAndStopsTheWinScreenAsking) {
    EXPECT_EQ(AfterWinning(7), nlohmann::json::array({"PopupRate"}));
    EXPECT_EQ(GameBase::CurrentLevel(), 8);
    EXPECT_TRUE(popup_->btnRate->activeSelf());
    ASSERT_TRUE(Click(popup_->btnRate.get()));
    EXPECT_FALSE(popup_->btnRate->activeSelf());
    EXPECT_EQ(eng::LinkOpener::DrainOpened(), std::vector<std::string>{popup_->androidStoreLink});
    // Opening the store page sets the same flag as the toggle does, and that flag is what keeps
    // the prompt from the win screen.
    EXPECT_TRUE(GameBase::RatingGame());
    Seconds(1.5f);
    EXPECT_EQ(VisiblePopups(), nlohmann::json::array({"PopupHome"}));

    // Rated: level 17 goes on into the next level.
    EXPECT_EQ(AfterWinning(17), nlohmann::json::array({"PopupEndGameWIN"}));  // fading out
    Seconds(2);
    EXPECT_EQ(GameManager::Instance->currentGameState, GameState::PLAYING);
    EXPECT_EQ(GameBase::CurrentLevel(), 18);
    // The home screen's button still opens it.
    GameManager::Instance->PrepareGame();
    ui().popupInGame->Hide();
    Open();
    // The click on it hid the button earlier, so opening the prompt has to show it again.
    EXPECT_TRUE(popup_->btnRate->activeSelf());
}

TEST_F(PopupRateTest, ARefusedStoreLinkIsLoggedAndTheFlagStaysClear) {
    EXPECT_EQ(AfterWinning(27), nlohmann::json::array({"PopupRate"}));
    // The opener refuses this kind of link, which leads the handler into its error branch.
    popup_->androidStoreLink = "market://details?id=com.pinheist.game";
    ASSERT_TRUE(Click(popup_->btnRate.get()));
    EXPECT_EQ(CountLog("ERROR while rating this game: ", true), 1);
    // The flag is set only once a link has opened, so after a failure the prompt can come up
    // again.
    EXPECT_FALSE(GameBase::RatingGame());
    EXPECT_TRUE(popup_->IsShown());
    ASSERT_TRUE(Click(popup_->btnExit.get()));
    Seconds(1.5f);
    EXPECT_EQ(VisiblePopups(), nlohmann::json::array({"PopupHome"}));
}

}  // namespace
