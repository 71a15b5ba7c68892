// The game executable run headless, as tests and reviewers use it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/HeadlessRun.h"

namespace fs = std::filesystem;

namespace {

using RunResult = testsupport::HeadlessRun;

// Drives the executable through small scripts and checks its exit code, error text and dumps.
// Unlike a plain run, every run here keeps the data it finds, so a test can start the game twice
// and see what the first run stored; clearing the directory before each test is what gives it a
// fresh store.
class RunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("pinheist-runner-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        // The directory must exist before the run, as a script may write a screenshot straight
        // into it.
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs of one test share their preference store.
    RunResult Run(const std::string& script, const std::string& extra = "--scene Demo") {
        // The small Demo scene is the default; passing an empty extra starts the real game from
        // its splash. The exit code is left to the caller because some tests expect a failure.
        return testsupport::RunHeadless(dir_, script, extra, /*keepData=*/true);
    }

    static std::vector<std::string> LogTexts(const nlohmann::json& dump) {
        return testsupport::LogTexts(dump);
    }

    fs::path dir_;
};

// One script covers stepping, clicking, physics, logging and screenshots. The first dump is taken
// before any click, so it shows the box at rest; the second shows it after the fall.
TEST_F(RunnerTest, DemoSceneRunsHeadless) {
    RunResult r =
        Run("wait 0.5\n"
            "dump\n"
            "click Canvas/ClickButton\n"
            "tap-object Canvas/ClickButton\n"
            "wait 3\n"
            "screenshot " +
            (dir_ / "shot.png").string() +
            "\n"
            "dump\n");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    ASSERT_EQ(r.dumps.size(), 2u);
    const auto& first = r.dumps[0];
    EXPECT_EQ(first["scene"], "Demo");
    // Half a second of waiting makes 30 frames, so a headless run steps 60 frames for each second
    // of game time, whatever the machine's speed.
    EXPECT_EQ(first["frame"], 31);  // the start frame plus 30
    for (const char* key : {"time", "log", "sounds", "prefs", "objects", "links", "vibrations"})
        EXPECT_TRUE(first.contains(key)) << key;

    // The box rests on the bar while it is there.
    auto boxY = [](const nlohmann::json& d) {
        for (auto& o : d["objects"])
            if (o["name"] == "Box") return o["position"][1].get<float>();
        // A height no box can have: if the box is missing, the comparison fails with a clear
        // number instead of reading an absent position.
        return 1e9f;
    };
    // The sum is 1.925, with a little room for the physics to settle.
    EXPECT_NEAR(boxY(first), 1.4f + 0.125f + 0.4f, 0.05f);

    // Two clicks (one by the button, one by a tap), then the box falls through the trigger onto the floor.
    auto log = LogTexts(r.dumps[1]);
    // Counts whole lines with exactly this text, so a repeated event shows up as 2 and fails the
    // checks for 1.
    auto count = [&](const std::string& s) { return std::count(log.begin(), log.end(), s); };
    EXPECT_EQ(count("Clicked 1"), 1);
    EXPECT_EQ(count("Clicked 2"), 1);
    EXPECT_EQ(count("Trigger begin: Box"), 1);
    // How many steps the box spends inside the trigger depends on its fall, so only a lower bound
    // is asked for.
    EXPECT_GE(count("Trigger stay: Box"), 2);
    EXPECT_EQ(count("Trigger end: Box"), 1);
    auto begin = std::find(log.begin(), log.end(), "Trigger begin: Box");
    auto end = std::find(log.begin(), log.end(), "Trigger end: Box");
    // The counts above already require both lines; this adds that the box entered before it left.
    EXPECT_LT(begin, end);
    // The sum is -1.8, so the box has dropped about 3.7 units from its place on the bar.
    EXPECT_NEAR(boxY(r.dumps[1]), -2.4f + 0.2f + 0.4f, 0.1f);

    std::ifstream png(dir_ / "shot.png", std::ios::binary);
    // Zeroed first, so a missing or short file compares unequal rather than reading stray memory.
    // A PNG file carries the letters PNG in bytes 1 to 3 of its eight-byte signature.
    char sig[8] = {};
    png.read(sig, 8);
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
}

TEST_F(RunnerTest, PrefsAndDatePersistAndShowInDumps) {
    RunResult r = Run("pref TotalCoins 250\ndate 2027-02-28T23:59:59\nwait 2\ndump\n");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_EQ(r.dumps[0]["prefs"]["TotalCoins"], 250);
    // The set date moves on with game time: two seconds after 23:59:59 on 28 February is 00:00:01
    // on 1 March, as 2027 is not a leap year.
    EXPECT_EQ(r.dumps[0]["date"], "2027-03-01T00:00:01");

    // This script sets nothing, so the 250 can only come from the store the first run left.
    RunResult again = Run("dump\n");
    ASSERT_EQ(again.exitCode, 0) << again.errors;
    EXPECT_EQ(again.dumps[0]["prefs"]["TotalCoins"], 250);
}

TEST_F(RunnerTest, UiSectionListsWhatThePlayerReadsAndCanPress) {
    RunResult r = Run("wait 3.5\ndump\n", "");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    const nlohmann::json& ui = r.dumps.at(0)["ui"];
    auto find = [&](const std::string& path) {
        for (const auto& e : ui)
            if (e["path"] == path) return e;
        // A null value stands for "not listed". Indexing it by key yields null again, so a missing
        // element fails a comparison with true, false or a text without crashing.
        return nlohmann::json();
    };
    const nlohmann::json play = find("Canvas/PopupHome/BtnPlay");
    ASSERT_FALSE(play.is_null());
    EXPECT_EQ(play["interactable"], true);
    const auto& rect = play["rect"];  // x, y from the top-left corner, width, height in pixels
    EXPECT_GT(rect[2].get<float>(), 0);
    EXPECT_GT(rect[1].get<float>(), 960);  // Play sits in the lower half of the screen
    // Left edge plus width must stay within the 1080 pixels of the screen's width.
    EXPECT_LE(rect[0].get<float>() + rect[2].get<float>(), 1080);
    EXPECT_EQ(find("Canvas/PopupHome/BtnCity")["interactable"], false);  // locked at level 1
    EXPECT_EQ(find("Canvas/PopupHome/LevelPill/LevelText")["text"], "Level 1");
    // Only elements that can be pressed carry this key, so its absence tells a plain panel from a
    // disabled button, which has it set to false.
    EXPECT_FALSE(find("Canvas/PopupHome/LevelPill").contains("interactable"));
    EXPECT_TRUE(find("Canvas/PopupInGame").is_null());  // hidden screens are left out
}

// Lines are counted from 1, and the first two cases put a valid command before the bad one to show
// that the number follows the failing line. The date case is well formed but names a day that does
// not exist, so the calendar is checked as well as the pattern.
TEST_F(RunnerTest, ScriptErrorsStopWithCode2NamingTheLine) {
    struct Case {
        std::string script, message;
    } cases[] = {
        {"wait 1\njump 3\n", "script.txt:2: unknown command 'jump'"},
        {"frames 2\nclick Canvas/Nothing\n", "script.txt:2: no object 'Canvas/Nothing'"},
        {"click Box\n", "script.txt:1: object 'Box' has no button"},
        {"key warp\n", "script.txt:1: unknown key 'warp'"},
        {"pref Coins lots\n", "script.txt:1: pref needs a 32-bit whole number"},
        {"date 2027-02-30T00:00:00\n", "script.txt:1: date needs YYYY-MM-DDTHH:MM:SS"},
        {"tap-object Missing/Thing\n", "script.txt:1: no object 'Missing/Thing'"},
    };
    for (const Case& c : cases) {
        RunResult r = Run(c.script);
        EXPECT_EQ(r.exitCode, 2) << c.script;
        // Searches for the message as a part of the error output, which may hold other text too.
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << r.errors;
    }
}

// BtnEndGame ends the level as a win without solving it, so the three dumps catch the states
// before, during and after play.
TEST_F(RunnerTest, GameGoesFromSplashThroughOneLevel) {
    RunResult r =
        Run("wait 3.5\n"
            "dump\n"
            "click Canvas/PopupHome/BtnPlay\n"
            "wait 1\n"
            "dump\n"
            "click Canvas/PopupInGame/BtnEndGame\n"
            "wait 2.5\n"
            "dump\n",
            "");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    ASSERT_EQ(r.dumps.size(), 3u);
    const auto &prepared = r.dumps[0], &playing = r.dumps[1], &ended = r.dumps[2];
    EXPECT_EQ(prepared["scene"], "GamePlay");
    EXPECT_EQ(prepared["state"], "PREPARE");
    EXPECT_EQ(prepared["level"]["number"], 1);
    EXPECT_EQ(prepared["level"]["template"], "Level_OP2_1(Clone)");
    EXPECT_EQ(prepared["sounds"], nlohmann::json::array({"bg_sound_default"}));
    // Asserted, not just expected, because the lines below index the first character.
    ASSERT_EQ(prepared["characters"].size(), 1u);
    EXPECT_EQ(prepared["characters"][0]["allowMoving"], false);

    EXPECT_EQ(playing["state"], "PLAYING");
    EXPECT_FLOAT_EQ(playing["timeScale"].get<float>(), 1.15f);
    // The exact match also shows that the home screen's music is no longer listed.
    EXPECT_EQ(playing["sounds"], nlohmann::json::array({"bg_sound_ingame"}));
    // The character walks to the right by itself once play starts; nothing is tapped between the
    // two dumps.
    EXPECT_GT(playing["characters"][0]["position"][0].get<float>(),
              prepared["characters"][0]["position"][0].get<float>());

    EXPECT_EQ(ended["state"], "STOP");
    EXPECT_FLOAT_EQ(ended["timeScale"].get<float>(), 1.0f);
    EXPECT_EQ(prepared["popups"], nlohmann::json::array({"PopupHome"}));
    EXPECT_EQ(playing["popups"], nlohmann::json::array({"PopupInGame"}));
    EXPECT_EQ(ended["popups"], nlohmann::json::array({"PopupEndGameWIN"}));
    for (const auto& d : r.dumps)
        for (auto& l : d["log"])
            EXPECT_NE(l["level"], "error") << l["text"];
}

// Here the level is won by solving it. The name after tap-object is written without quotes
// although it contains a space.
TEST_F(RunnerTest, PullingThePinLetsTheCrewReachTheCar) {
    RunResult r =
        Run("wait 3.5\n"
            "click Canvas/PopupHome/BtnPlay\n"
            "wait 1.5\n"
            "dump\n"
            "tap-object Pin (1)\n"
            "wait 6.5\n"
            "dump\n",
            "");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    ASSERT_EQ(r.dumps.size(), 2u);
    EXPECT_EQ(r.dumps[0]["state"], "PLAYING");  // the pin holds the crew back
    EXPECT_EQ(r.dumps[1]["state"], "STOP");
    auto log = LogTexts(r.dumps[1]);
    EXPECT_NE(std::find(log.begin(), log.end(), "EndGame WIN Car (forced)"), log.end());
    const auto& sounds = r.dumps[1]["sounds"];
    // Each clip must appear somewhere in the list; the order they played in is not checked.
    for (const char* clip : {"pin_normal", "jumping_into_car", "car_horn", "level_completed"})
        EXPECT_NE(std::find(sounds.begin(), sounds.end(), clip), sounds.end()) << clip;
}

// The exit codes tell the causes apart: 1 when the scene cannot be loaded, 2 when an option is
// malformed, the same code a script error gives.
TEST_F(RunnerTest, StartUpFailuresAreReported) {
    RunResult noScene = Run("dump\n", "--scene NoSuchScene");
    EXPECT_EQ(noScene.exitCode, 1);
    EXPECT_NE(noScene.errors.find("cannot load scene 'NoSuchScene'"), std::string::npos) << noScene.errors;

    RunResult badOption = Run("dump\n", "--screen 12");
    EXPECT_EQ(badOption.exitCode, 2);
}

}  // namespace
