// The developers' screen and debug mode: the home debug button follows GameManager's flag, and
// Apply's steps (coins, level, outfit) with their stops on text that is not a number.
#include <gtest/gtest.h>

#include "tests/ui/UiShellTest.h"

#include <climits>
#include <string>

#include "app/Options.h"
#include "core/GameBase.h"
#include "engine/core/Time.h"
#include "ui/PopupDebug.h"
#include "ui/PopupHome.h"

namespace {

// Runs the developers' screen over a prepared level, because Apply changes the saved values and
// also the character standing in the scene. Tests type into the fields, click Apply and compare
// the saved coins, level and outfit; the worn outfit is also read back from the scene through the
// state dump. Flags and saved values outlive a single step, so the tests set their own starting
// values.
class PopupDebugTest : public UiShellTest {
protected:
    void SetUp() override {
        UiShellTest::SetUp();
        GameManager::Instance->currentGameState = GameState::STOP;
        eng::Time::SetTimeScale(1);
        popup_ = dynamic_cast<PopupDebug*>(ui().popupDebug.get());
        ASSERT_NE(popup_, nullptr);
        GameManager::Instance->PrepareGame();  // a real level behind the home screen
    }
    // Returns the name of the first character marked as main, or an empty text when there is none,
    // so a missing character fails the comparison instead of crashing.
    std::string MainCharacter() const {
        const nlohmann::json dump = eng::StateDump::Collect();
        for (const auto& c : dump["characters"])
            if (c.value("main", false)) return c.value("name", "");
        return "";
    }

    PopupDebug* popup_ = nullptr;
};

TEST_F(PopupDebugTest, TheHomeDebugButtonFollowsDebugModeAndOpensTheScreenOverHome) {
    // A freshly constructed object shows the default, whatever has been set on the scene's
    // instance.
    EXPECT_FALSE(::GameManager().enableDebugMode);  // off unless asked for
    GameManager::Instance->enableDebugMode = false;
    GameManager::Instance->PrepareGame();
    EXPECT_FALSE(ui().popupHome->btnDebug->activeSelf());

    GameManager::Instance->enableDebugMode = true;
    ui().popupHome->Show();
    ASSERT_TRUE(ui().popupHome->btnDebug->activeSelf());
    ASSERT_TRUE(Click(ui().popupHome->btnDebug.get()));
    EXPECT_TRUE(popup_->IsShown());
    EXPECT_TRUE(ui().popupHome->IsShown());

    // --debug on the command line: every GameManager made afterwards runs in debug mode.
    const char* argv[] = {"pinheist", "--debug"};
    app::Options options;
    std::string error;
    ASSERT_TRUE(app::ParseOptions(2, const_cast<char**>(argv), options, error)) << error;
    EXPECT_TRUE(options.debug);
    // Parsing only fills the options, so the static request is set by hand here. It is taken over
    // when a GameManager is made and cleared right after, or later ones would start in debug mode
    // as well.
    GameManager::debugModeRequested = true;
    auto* second = eng::GameObject::Create("SecondSystem")->AddComponent<GameManager>();
    GameManager::debugModeRequested = false;
    EXPECT_TRUE(second->enableDebugMode);
}

// Apply handles coins, then level, then outfit. An empty field is skipped; text that is not a
// whole number ends the run but keeps what came before: 250, abc, 3 saves 1250 coins and leaves
// level 5 and outfit 1. A leading space, trailing letters, a level below 1 and a number too large
// for int end it too. Coins are added and stop at INT_MAX, and an outfit number outside the
// catalogue changes nothing.
TEST_F(PopupDebugTest, ApplyRunsItsStepsInOrderAndStopsAtTextThatIsNotANumber) {
    struct Case {
        const char* money;
        const char* level;
        const char* skin;
        int coins, currentLevel, wornSkin;
    };
    // From 1000 coins, level 5 and outfit 1.
    const Case cases[] = {
        {"-100", "", "", 900, 5, 1},
        {"250", "12", "4", 1250, 12, 4},
        {"", "", "24", 1000, 5, 1},
        {"", "", "0", 1000, 5, 1},
        {"", "", "15", 1000, 5, 1},  // past the catalogue's 14 outfits
        {"250", "abc", "3", 1250, 5, 1},
        {"x", "7", "2", 1000, 5, 1},
        {"", "0", "2", 1000, 5, 1},
        {"", "-3", "", 1000, 5, 1},
        {"", "9", "2x", 1000, 9, 1},
        {"99999999999", "8", "", 1000, 5, 1},
        {"2147483647", "", "", INT_MAX, 5, 1},
        {" 5", "", "", 1000, 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.money) + " | " + c.level + " | " + c.skin);
        GameBase::SetTotalCoins(1000);
        GameBase::SetCurrentLevel(5);
        GameBase::SetSelectingSkin(1);
        // Takes the expected outfit away first, so owning it afterwards can only come from Apply.
        GameBase::SetOwnedSkin(c.wornSkin, false);
        popup_->Show();
        popup_->moneyIpf->SetText(c.money);
        popup_->levelIpf->SetText(c.level);
        popup_->skinIdIpf->SetText(c.skin);
        ASSERT_TRUE(Click(popup_->btnApply.get()));
        // The screen closes even when a field stopped the steps.
        EXPECT_FALSE(popup_->IsShown());
        EXPECT_EQ(GameBase::TotalCoins(), c.coins);
        EXPECT_EQ(GameBase::CurrentLevel(), c.currentLevel);
        EXPECT_EQ(GameBase::SelectingSkin(), c.wornSkin);
        if (c.wornSkin != 1) {
            EXPECT_TRUE(GameBase::IsThisSkinOwned(c.wornSkin));
            // The level's main character has changed outfit at once.
            EXPECT_EQ(MainCharacter().rfind("MainCharacter_" + std::to_string(c.wornSkin), 0), 0u)
                << MainCharacter();
        }
        Seconds(1.5f);  // the fade prepares a new game behind the home screen
        EXPECT_EQ(GameManager::Instance->currentGameState, GameState::PREPARE);
        EXPECT_TRUE(ui().popupHome->IsShown());
    }
}

// The toggles save at once, without Apply, and each writes only its own flag: switching one on or
// off leaves the other as it was.
TEST_F(PopupDebugTest, TheTogglesWriteTheirFlagsAsTheyChange) {
    popup_->Show();
    popup_->toogleUseAdmobOnly->SetIsOn(true);
    EXPECT_TRUE(GameBase::UsingOnlyAdmob());
    EXPECT_FALSE(GameBase::UsingSimpleThemeType3());
    popup_->toogleUseNewThemeOnly->SetIsOn(true);
    EXPECT_TRUE(GameBase::UsingSimpleThemeType3());
    popup_->toogleUseAdmobOnly->SetIsOn(false);
    EXPECT_FALSE(GameBase::UsingOnlyAdmob());
    EXPECT_TRUE(GameBase::UsingSimpleThemeType3());
}

}  // namespace
