// The road into the city through the real game, headless from the splash: win the city's opening
// level, take the Build road through the tutorial, build, go home and back, open the next zone
// once the level allows it, build by video, drag the camera against the zone's edge and greet an
// inhabitant.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/support/HeadlessRun.h"

namespace fs = std::filesystem;

namespace {

const char* const kScript = R"(pref CULEVL 4
wait 3.5
click Canvas/PopupHome/BtnPlay
wait 1.5
click Canvas/PopupInGame/BtnEndGame
wait 3
dump
click Canvas/PopupEndGameWIN/Panel/BtnCity
wait 1
dump
click Canvas/MainUI/BtnBuild
wait 0.5
click Canvas/PopupCityBuild/Body/BuyPanel/BtnBuyCoins
wait 0.5
dump
click Canvas/MainUI/BtnContinue
click Canvas/MainUI/BtnContinue
wait 1.5
dump
click Canvas/PopupHome/BtnCity
wait 1
dump
pref CULEVL 13
key escape
wait 1.5
click Canvas/PopupHome/BtnCity
wait 1
click Canvas/MainUI/BtnNext
wait 0.5
click Canvas/MainUI/Strip/Content/BtnBuilding1
wait 0.5
click Canvas/MainUI/BtnBuild
wait 0.5
click Canvas/PopupCityBuild/Body/BuyPanel/AdsGroup/BtnVideo
wait 0.5
ad watch
wait 0.5
dump
down 100 600
frames 2
move 600 600
frames 2
move 1000 600
frames 2
up
frames 2
dump
tap 985 1300
wait 0.3
dump
)";

bool Has(const nlohmann::json& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

TEST(CityRoadTest, FromTheOpeningLevelThroughTheTutorialToTheNextZone) {
    const fs::path dir = fs::temp_directory_path() / ("pinheist-cityroad-" + std::to_string(getpid()));
    fs::remove_all(dir);
    const auto r = testsupport::RunHeadless(dir, kScript);
    fs::remove_all(dir);
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    ASSERT_EQ(r.dumps.size(), 8u);
    const auto &won = r.dumps[0], &tutorial = r.dumps[1], &built = r.dumps[2], &home = r.dumps[3],
               &visit = r.dumps[4], &byVideo = r.dumps[5], &dragged = r.dumps[6], &greeted = r.dumps[7];

    // The city's opening level offers only the city.
    EXPECT_TRUE(Has(won["popups"], "PopupEndGameWIN"));
    const int coins = won["coins"];
    for (const auto& e : won["ui"])
        if (e["path"] == "Canvas/PopupEndGameWIN/Panel/BtnContinue") ADD_FAILURE() << "Continue shown";

    // The Build road: next level, the tutorial on building 3, Home hidden.
    EXPECT_EQ(tutorial["scene"], "City");
    EXPECT_EQ(tutorial["prefs"]["CULEVL"], 5);
    EXPECT_EQ(tutorial["city"]["tutorial"], true);
    EXPECT_EQ(tutorial["city"]["selected"], 3);
    EXPECT_EQ(tutorial["city"]["camera"][0], 5.0);
    EXPECT_TRUE(Has(tutorial["sounds"], "city_tut_start"));
    for (const auto& e : tutorial["ui"])
        EXPECT_NE(e["path"], "Canvas/MainUI/BtnHome");

    EXPECT_EQ(built["city"]["buildings"][3]["built"], nlohmann::json::array({0}));
    EXPECT_EQ(built["prefs"]["TTCS"], coins);  // the tutorial step is free
    EXPECT_TRUE(Has(built["sounds"], "build_success"));
    EXPECT_TRUE(Has(built["sounds"], "huraaaa"));

    // Continue returns to the game at once (the gameplay scene was preloaded); a second tap
    // before the hand-over sends the tutorial-passed event no second time.
    const auto lines = testsupport::LogTexts(home);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "LogEventOnPassTutorialInCity"), 1);
    EXPECT_EQ(home["scene"], "GamePlay");
    EXPECT_EQ(home["popups"], nlohmann::json::array({"PopupHome"}));
    EXPECT_EQ(visit["scene"], "City");
    EXPECT_EQ(visit["city"]["tutorial"], false);
    EXPECT_EQ(visit["city"]["buildings"][3]["built"], nlohmann::json::array({0}));  // kept

    // Level 13 opens the harbour; its Warehouse is built by video.
    EXPECT_EQ(byVideo["city"]["zone"], 1);
    EXPECT_EQ(byVideo["prefs"]["CURRENT_ZONE_INDEX"], 1);
    EXPECT_EQ(byVideo["city"]["buildings"][1]["built"], nlohmann::json::array({0}));
    EXPECT_TRUE(Has(byVideo["sounds"], "bg_city_2_resort"));

    // Dragging right moves the camera left until the zone's edge.
    EXPECT_EQ(dragged["city"]["camera"][0], -10.0);

    // The tapped inhabitant greets.
    EXPECT_TRUE(Has(greeted["sounds"], "city_hello_voice"));
    bool greeting = false;
    for (const auto& i : greeted["city"]["inhabitants"])
        greeting = greeting || i["state"] == "Say_hello_to_player_when_tap_charater";
    EXPECT_TRUE(greeting);
}

}  // namespace
