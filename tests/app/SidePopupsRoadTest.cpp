// The side screens through the real game, headless from the splash: a gift code redeemed once
// and refused on the next start, the free-skin offer after level 6 (watched) and level 12
// (declined), the rating prompt after level 7, the developers' screen under --debug, and the
// back key on each of them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/support/HeadlessRun.h"

namespace fs = std::filesystem;

namespace {

// Gives each test a data folder of its own and plays scripts through the game in it. A test reads
// its results from the JSON dumps, one for each dump command in the script and in the same order.
class SidePopupsRoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests that run at the same time apart. The folder
        // is also cleared here, since an aborted run may have left one under the same name.
        dir_ = fs::temp_directory_path() / ("pinheist-side-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A non-zero exit code is recorded as a failure, yet the result is still returned. Callers
    // therefore assert the number of dumps before they index into them. With keepData a second run
    // in the same test continues from what the first one stored.
    testsupport::HeadlessRun Run(const std::string& script, const std::string& options = "",
                                 bool keepData = false) {
        auto r = testsupport::RunHeadless(dir_, script, options, keepData);
        EXPECT_EQ(r.exitCode, 0) << r.errors;
        return r;
    }
    // A key that was never written yields the fallback, so an expected 0 covers both "stored as 0"
    // and "not stored". The dump must contain "prefs", because indexing a const JSON object by a
    // key it lacks is undefined.
    static int Pref(const nlohmann::json& dump, const std::string& key, int otherwise = 0) {
        return dump["prefs"].value(key, otherwise);
    }
    // Compares the end of the path, so "PopupHome/BtnDebug" finds "Canvas/PopupHome/BtnDebug". The
    // length test has to come first: the sizes are unsigned, and for a shorter path the
    // subtraction would wrap round.
    static bool UiShown(const nlohmann::json& dump, const std::string& pathEnd) {
        for (const auto& e : dump["ui"]) {
            const std::string path = e.value("path", "");
            if (path.size() >= pathEnd.size() &&
                path.compare(path.size() - pathEnd.size(), pathEnd.size(), pathEnd) == 0)
                return true;
        }
        return false;
    }

    fs::path dir_;
};

// Plays level N from the splash on, declares it won and presses Continue on the win screen.
std::string WinLevel(int n) {
    // The level is stored before the splash ends, so that Play starts it. The text ends with a
    // dump and a newline: callers append their own steps directly, and their first dump shows what
    // followed the win screen.
    return "pref CULEVL " + std::to_string(n) +
           "\n"
           "pref FIRST_OPEN_COUNT_LEVEL_WIN_TURN_ON_ADS 1000\n"  // no interstitial in the way
           "wait 3.5\n"
           "click Canvas/PopupHome/BtnPlay\n"
           "wait 1\n"
           "click Canvas/PopupInGame/BtnEndGame\n"
           "wait 2.5\n"
           "click Canvas/PopupEndGameWIN/Panel/BtnContinue\n"
           "wait 0.5\n"
           "dump\n";
}

TEST_F(SidePopupsRoadTest, AGiftCodeIsRedeemedOnceAndRefusedOnTheNextStart) {
    // The first dump is taken after the claim and the second back on the home screen. The code is
    // typed in small letters although it is reported in capitals, which covers the change of case
    // as well.
    const char* const kRedeem =
        "wait 3.5\n"
        "click Canvas/PopupHome/BtnGiftCode\n"
        "wait 0.5\n"
        "type Canvas/PopupGiftCode/BasePanel/InputField pinheist100\n"
        "click Canvas/PopupGiftCode/BasePanel/BtnClaim\n"
        "wait 0.5\n"
        "dump\n"
        "click Canvas/PopupGiftCode/PopupGift/BtnOK\n"
        "click Canvas/PopupGiftCode/BasePanel/BtnBack\n"
        "wait 1.5\n"
        "dump\n";
    const auto first = Run(kRedeem);
    ASSERT_EQ(first.dumps.size(), 2u);
    EXPECT_FALSE(UiShown(first.dumps[0], "PopupHome/BtnDebug"));  // no debug button for players
    // The status is spelled this way in the dump, and the comparison needs the same spelling.
    EXPECT_EQ(first.dumps[0]["giftCode"]["status"], "Avaiable");
    EXPECT_EQ(first.dumps[0]["giftCode"]["gift"]["code"], "PINHEIST100");
    // Claiming alone pays nothing: the coins are still 0 while the gift is on view and 100 once it
    // has been confirmed and the screen left.
    EXPECT_EQ(first.dumps[0]["coins"], 0);
    EXPECT_EQ(first.dumps[1]["coins"], 100);
    EXPECT_EQ(Pref(first.dumps[1], "GIFT_CODE_STATUS_PINHEIST100"), 1);
    EXPECT_EQ(first.dumps[1]["popups"], nlohmann::json::array({"PopupHome"}));

    // The same script runs on the kept data, so the stored status refuses the code and the coins
    // stay at 100 instead of growing to 200.
    const auto second = Run(kRedeem, "", true);
    ASSERT_EQ(second.dumps.size(), 2u);
    EXPECT_EQ(second.dumps[0]["giftCode"]["status"], "Used");
    EXPECT_EQ(second.dumps[0]["giftCode"]["message"], "You already claimed this code!");
    EXPECT_EQ(second.dumps[1]["coins"], 100);
}

TEST_F(SidePopupsRoadTest, TheFreeSkinOfferAfterLevelSixIsWatchedAndAfterLevelTwelveDeclined) {
    const auto watched = Run(WinLevel(6) +
                             "click Canvas/PopupGetFreeSkin/Body/BtnVideo\n"
                             "wait 0.5\n"
                             "ad watch\n"
                             "wait 2.5\n"
                             "dump\n");
    ASSERT_EQ(watched.dumps.size(), 2u);
    const auto& offer = watched.dumps[0];
    EXPECT_EQ(offer["popups"], nlohmann::json::array({"PopupGetFreeSkin"}));
    EXPECT_EQ(offer["freeSkin"]["title"], "UNLOCK NEW OUTFIT");
    // The kind is asserted before the id is converted to an integer, as that conversion throws
    // when the value is not a number.
    ASSERT_EQ(offer["freeSkin"]["offer"]["kind"], "outfit");
    const int outfit = offer["freeSkin"]["offer"]["id"];
    EXPECT_GE(outfit, 2);
    EXPECT_LE(outfit, 5);
    const auto& next = watched.dumps[1];
    EXPECT_EQ(next["state"], "PLAYING");
    EXPECT_EQ(next["level"]["number"], 7);
    // The key is built from the id that was offered, so an offer of 3 is looked up as OWNED_SKIN3.
    // The outfit must be both owned and worn.
    EXPECT_EQ(Pref(next, "OWNED_SKIN" + std::to_string(outfit)), 1);
    EXPECT_EQ(Pref(next, "CRRSKI"), outfit);
    EXPECT_EQ(next["popups"], nlohmann::json::array({"PopupInGame"}));

    const auto declined = Run(WinLevel(12) +
                              "click Canvas/PopupGetFreeSkin/Body/BtnContinue\n"
                              "wait 2.5\n"
                              "dump\n");
    ASSERT_EQ(declined.dumps.size(), 2u);
    EXPECT_EQ(declined.dumps[0]["freeSkin"]["title"], "UNLOCK NEW CAR");
    ASSERT_EQ(declined.dumps[0]["freeSkin"]["offer"]["kind"], "car");
    const int car = declined.dumps[0]["freeSkin"]["offer"]["id"];
    EXPECT_EQ(declined.dumps[1]["state"], "PLAYING");
    EXPECT_EQ(declined.dumps[1]["level"]["number"], 13);
    EXPECT_EQ(Pref(declined.dumps[1], "OWNED_CAR_SKIN" + std::to_string(car)), 0);
    // The fallback is 1 here, so the check holds whether car 1 is stored as the current one or no
    // choice was ever written.
    EXPECT_EQ(Pref(declined.dumps[1], "CURRENT_CAR_SKIN", 1), 1);
}

TEST_F(SidePopupsRoadTest, TheRatingPromptComesAfterLevelSevenUntilThePlayerSaysNoMore) {
    const auto r = Run(WinLevel(7) +
                       "tap-object Canvas/PopupRate/Dialog/Toggle\n"
                       "click Canvas/PopupRate/Dialog/BtnExit\n"
                       "wait 1.5\n"
                       "dump\n");
    ASSERT_EQ(r.dumps.size(), 2u);
    EXPECT_EQ(r.dumps[0]["popups"], nlohmann::json::array({"PopupRate"}));
    // The next level is already stored while the prompt is open, so progress does not depend on
    // how the player answers it.
    EXPECT_EQ(Pref(r.dumps[0], "CULEVL"), 8);
    EXPECT_EQ(r.dumps[1]["popups"], nlohmann::json::array({"PopupHome"}));
    // The toggle was switched before the exit, and that choice has to be in the store afterwards.
    // Leaving by the exit button must also open no link.
    EXPECT_EQ(Pref(r.dumps[1], "RAG"), 1);
    EXPECT_TRUE(r.dumps[1]["links"].empty());
}

TEST_F(SidePopupsRoadTest, TheDebugScreenUnderDebugAddsCoinsSetsTheLevelWearsAnOutfitAndSwitchesFlags) {
    // The first dump comes before Apply and the second after it. This separates the toggles, which
    // write their flags at once, from the typed values, which wait for the button.
    const auto r =
        Run("wait 3.5\n"
            "click Canvas/PopupHome/BtnDebug\n"
            "wait 0.3\n"
            "type Canvas/PopupDebug/Body/MoneyIpf 750\n"
            "type Canvas/PopupDebug/Body/LevelIpf 9\n"
            "type Canvas/PopupDebug/Body/SkinIdIpf 3\n"
            "tap-object Canvas/PopupDebug/Body/ToggleAdmobOnly\n"
            "tap-object Canvas/PopupDebug/Body/ToggleNewTheme\n"
            "dump\n"
            "click Canvas/PopupDebug/Body/BtnApply\n"
            "wait 1.5\n"
            "dump\n",
            "--debug");
    ASSERT_EQ(r.dumps.size(), 2u);
    const auto &open = r.dumps[0], &applied = r.dumps[1];
    EXPECT_EQ(open["popups"], nlohmann::json::array({"PopupDebug", "PopupHome"}));  // over home
    EXPECT_EQ(Pref(open, "OLADB"), 0);  // the toggle showed the stored flag (on) and switched it off
    EXPECT_EQ(Pref(open, "USING_SIMPLE_THEME_TYPE_3"), 1);
    EXPECT_EQ(open["coins"], 0);
    EXPECT_EQ(applied["coins"], 750);
    EXPECT_EQ(Pref(applied, "CULEVL"), 9);
    EXPECT_EQ(Pref(applied, "CRRSKI"), 3);
    // Wearing an outfit from this screen must also mark it as owned.
    EXPECT_EQ(Pref(applied, "OWNED_SKIN3"), 1);
    EXPECT_EQ(applied["popups"], nlohmann::json::array({"PopupHome"}));
    EXPECT_EQ(applied["level"]["number"], 9);
    EXPECT_EQ(applied["level"]["template"], "Level_OP3_9(Clone)");  // the third art set
    EXPECT_TRUE(UiShown(applied, "PopupHome/BtnDebug"));
}

TEST_F(SidePopupsRoadTest, TheBackKeyLeavesEverySideScreenTheWayItsOwnButtonDoes) {
    // The six dumps follow the shop, Facebook, debug, rating, gift view and code entry screens in
    // that order. The rating screen gets the key twice in a row, and the game must still be on the
    // home screen afterwards.
    const auto r =
        Run("wait 3.5\n"
            "click Canvas/PopupHome/BtnCashShop\n"
            "key escape\n"
            "dump\n"
            "click Canvas/PopupHome/BtnFacebook\n"
            "key escape\n"
            "dump\n"
            "click Canvas/PopupHome/BtnDebug\n"
            "key escape\n"
            "dump\n"
            "click Canvas/PopupHome/BtnRate\n"
            "wait 0.3\n"
            "key escape\n"
            "key escape\n"
            "wait 1.5\n"
            "dump\n"
            "click Canvas/PopupHome/BtnGiftCode\n"
            "wait 0.3\n"
            "type Canvas/PopupGiftCode/BasePanel/InputField WELCOME500\n"
            "click Canvas/PopupGiftCode/BasePanel/BtnClaim\n"
            "key escape\n"  // on the gift view: OK
            "dump\n"
            "key escape\n"  // on the entry panel: Back
            "wait 1.5\n"
            "dump\n",
            "--debug");
    ASSERT_EQ(r.dumps.size(), 6u);
    // Dump 4 is left out because the first back key on the gift view closes that view alone; the
    // code entry panel stays open.
    for (int i : {0, 1, 2, 3, 5}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r.dumps[i]["popups"], nlohmann::json::array({"PopupHome"}));
    }
    EXPECT_EQ(r.dumps[2]["coins"], 0);  // the developers' screen closed without applying
    EXPECT_EQ(r.dumps[4]["popups"], nlohmann::json::array({"PopupGiftCode"}));
    EXPECT_EQ(r.dumps[4]["coins"], 500);
    EXPECT_EQ(r.dumps[4]["giftCode"]["gift"], nullptr);
    // The amount is unchanged from dump 4, so leaving the entry panel does not pay the gift a
    // second time.
    EXPECT_EQ(r.dumps[5]["coins"], 500);
}

}  // namespace
