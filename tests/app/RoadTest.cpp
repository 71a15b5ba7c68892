// The road of a player through the real game, headless from the splash: play, win and get paid,
// continue into the next level; lose and retry; skip a lost level by video; leave or restart from
// the in-game bar; settings that survive a restart of the game.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/support/HeadlessRun.h"

namespace fs = std::filesystem;

namespace {

// Each test plays scripts in its own process runs of the game and reads the JSON dumps they leave.
// The fixture owns one scratch directory per test; runs inside a test start fresh unless they ask
// to keep the data.
class RoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests that run at the same time out of each
        // other's stores.
        dir_ = fs::temp_directory_path() / ("pinheist-road-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what a killed earlier run with the same process id may have left, so that coins
        // and level start from their defaults.
        fs::remove_all(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    testsupport::HeadlessRun Run(const std::string& script, bool keepData = false) {
        // The exit code is checked with EXPECT because gtest's ASSERT macros need a function
        // returning void. A failed run therefore still returns, and callers must assert the number
        // of dumps before indexing them.
        auto r = testsupport::RunHeadless(dir_, script, "", keepData);
        EXPECT_EQ(r.exitCode, 0) << r.errors;
        return r;
    }

    // True when the popup is among those listed, whatever else is open. Tests that need it to be
    // the only one compare the whole array instead.
    static bool Visible(const nlohmann::json& dump, const std::string& popup) {
        const auto& p = dump["popups"];
        return std::find(p.begin(), p.end(), popup) != p.end();
    }

    fs::path dir_;
};

// Waits for the splash, then starts level 1 from the home screen.
const char* const kToPlay =
    "wait 3.5\n"
    "dump\n"
    "click Canvas/PopupHome/BtnPlay\n"
    "wait 1.5\n";

// The first of the three dumps comes from kToPlay, taken on the home screen before Play is
// pressed.
TEST_F(RoadTest, WinPaysTheAwardAndContinueFadesIntoTheNextLevel) {
    const auto r = Run(std::string(kToPlay) +
                       "tap-object \"Pin (1)\"\n"
                       "wait 8\n"
                       "dump\n"
                       "click Canvas/PopupEndGameWIN/Panel/BtnContinue\n"
                       "wait 2.5\n"
                       "dump\n");
    ASSERT_EQ(r.dumps.size(), 3u);
    const auto &home = r.dumps[0], &won = r.dumps[1], &next = r.dumps[2];
    EXPECT_EQ(home["popups"], nlohmann::json::array({"PopupHome"}));
    EXPECT_EQ(home["level"]["number"], 1);

    EXPECT_EQ(won["endGame"]["type"], "WIN");
    EXPECT_TRUE(Visible(won, "PopupEndGameWIN")) << won["popups"];
    // The store started empty, so the balance after one win is the award itself.
    const int paid = won["coins"];
    EXPECT_GE(paid, 2 * 20);  // twice the default draw range, rounded to tens
    // A doubled multiple of ten is a multiple of 20: a draw of 30, for example, pays 60.
    EXPECT_EQ(paid % 20, 0);

    EXPECT_EQ(next["state"], "PLAYING");
    EXPECT_EQ(next["level"]["number"], 2);
    EXPECT_EQ(next["level"]["template"], "Level_OP2_2(Clone)");
    EXPECT_EQ(next["popups"], nlohmann::json::array({"PopupInGame"}));
    // Continue must neither pay the award again nor lose it.
    EXPECT_EQ(next["coins"], paid);
}

// The level is lost twice. The second loss has no dump of its own, but the click on BtnVideo needs
// the lose screen to be up, and a click on an absent object ends the run with an error code.
TEST_F(RoadTest, LossRetriesTheSameLevelAndASkipVideoMovesOn) {
    const auto r = Run(std::string(kToPlay) +
                       "wait 11\n"  // nobody taps: the robber turns back into the pit
                       "dump\n"
                       "click Canvas/PopupEndGameLOSE/Panel/BtnContinue\n"
                       "wait 2.5\n"
                       "dump\n"
                       "wait 11\n"
                       "click Canvas/PopupEndGameLOSE/Panel/BtnVideo\n"
                       "wait 0.5\n"
                       "ad watch\n"
                       "wait 3\n"
                       "dump\n");
    ASSERT_EQ(r.dumps.size(), 4u);
    const auto &lost = r.dumps[1], &retried = r.dumps[2], &skipped = r.dumps[3];
    EXPECT_EQ(lost["endGame"]["type"], "LOSE");
    EXPECT_TRUE(Visible(lost, "PopupEndGameLOSE")) << lost["popups"];
    // With an empty store at the start, zero shows that a loss pays nothing.
    EXPECT_EQ(lost["coins"], 0);

    EXPECT_EQ(retried["state"], "PLAYING");
    EXPECT_EQ(retried["level"]["number"], 1);

    EXPECT_EQ(skipped["state"], "PLAYING");
    EXPECT_EQ(skipped["level"]["number"], 2);
    const auto& events = skipped["events"];
    // Looks for the event anywhere in the list; its position and how often it occurs are left
    // open.
    EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const nlohmann::json& e) {
        return e["name"] == "ad_impression";
    })) << events;
}

TEST_F(RoadTest, BackLeavesForHomeAndRestartReplaysTheLevel) {
    const auto r = Run(std::string(kToPlay) +
                       "click Canvas/PopupInGame/BtnBack\n"
                       "wait 1.5\n"
                       "dump\n"
                       "click Canvas/PopupHome/BtnPlay\n"
                       "wait 1\n"
                       "click Canvas/PopupInGame/BtnRestart\n"
                       "wait 2\n"
                       "dump\n");
    ASSERT_EQ(r.dumps.size(), 3u);
    const auto &back = r.dumps[1], &restarted = r.dumps[2];
    EXPECT_EQ(back["state"], "PREPARE");
    EXPECT_EQ(back["popups"], nlohmann::json::array({"PopupHome"}));
    // A JSON null equals nullptr: leaving the level must not count as an ending, neither won nor
    // lost.
    EXPECT_EQ(back["endGame"], nullptr);
    EXPECT_EQ(restarted["state"], "PLAYING");
    EXPECT_EQ(restarted["level"]["number"], 1);
    // Comparing the whole array also proves that the home screen has closed.
    EXPECT_EQ(restarted["popups"], nlohmann::json::array({"PopupInGame"}));
}

// Two separate processes work on one directory. A dump shows preferences as the game holds them in
// memory, so only the second process can prove that the toggles reached the disk.
TEST_F(RoadTest, SettingsTogglesSurviveARestartOfTheGame) {
    const auto first =
        Run("wait 3.5\n"
            "click Canvas/PopupHome/BtnSetting\n"
            "click Canvas/PopupSetting/Body/BtnBgSoundRow/BtnBgSound\n"
            "click Canvas/PopupSetting/Body/BtnVibrationRow/BtnVibration\n"
            "dump\n");
    ASSERT_EQ(first.dumps.size(), 1u);
    EXPECT_EQ(first.dumps[0]["prefs"]["STBF"], 0);
    EXPECT_EQ(first.dumps[0]["prefs"]["SETTING_VIBRATION"], 0);

    const auto second =
        Run("wait 3.5\n"
            "click Canvas/PopupHome/BtnSetting\n"
            "dump\n",
            /*keepData=*/true);
    ASSERT_EQ(second.dumps.size(), 1u);
    const auto& d = second.dumps[0];
    EXPECT_EQ(d["prefs"]["STBF"], 0);
    EXPECT_TRUE(Visible(d, "PopupSetting")) << d["popups"];
    // The toggles show the stored state: music and vibration off, effects on.
    auto active = [&](const std::string& suffix) {
        // Matching the end of the path spares the test the full hierarchy. The parent's name
        // belongs in the suffix, since several toggles have a child called On or Off. The check
        // for a missing On relies on the dump listing active objects only.
        for (const auto& o : d["objects"])
            if (o["path"].get<std::string>().ends_with(suffix)) return true;
        return false;
    };
    EXPECT_TRUE(active("BtnBgSound/Off"));
    EXPECT_FALSE(active("BtnBgSound/On"));
    EXPECT_TRUE(active("BtnFxSound/On"));
    EXPECT_TRUE(active("BtnVibration/Off"));
}

}  // namespace
