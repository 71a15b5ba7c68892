// The runner's ad commands and dump sections, on the real game started from the splash: the HUD's
// skip-by-video button asks for a rewarded video that `ad watch`, `ad close` and `ad fill` drive.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/support/HeadlessRun.h"

namespace {

bool HasLine(const nlohmann::json& dump, const std::string& needle) {
    const auto lines = testsupport::LogTexts(dump);
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(needle) != std::string::npos; });
}

TEST(AdRunnerTest, WatchCloseAndFillDriveTheVideoOfTheSkipButton) {
    const std::string script =
        "wait 4\n"
        "dump\n"  // 0: SDK up, a video loaded
        "click Canvas/PopupHome/BtnPlay\n"
        "wait 1\n"
        "click Canvas/PopupInGame/BtnSkip\n"
        "wait 1\n"
        "dump\n"  // 1: the video shows
        "ad watch\n"
        "ad fill off\n"
        "wait 1\n"
        "dump\n"  // 2: rewarded and closed; the next video finds no fill
        "ad fill on\n"
        "wait 3\n"  // the next level plays at once
        "click Canvas/PopupInGame/BtnSkip\n"
        "wait 1\n"
        "ad close\n"
        "wait 1\n"
        "dump\n"  // 3: closed early: no skip, the handler still waits
        "ad watch\n";
    const auto run =
        testsupport::RunHeadless(std::filesystem::temp_directory_path() / "pinheist-ad-runner", script);
    EXPECT_EQ(run.exitCode, 2) << "the last 'ad watch' has no ad to watch";
    EXPECT_NE(run.errors.find("ad watch: no ad is showing"), std::string::npos) << run.errors;
    ASSERT_EQ(run.dumps.size(), 4u) << run.errors;

    const auto& start = run.dumps[0];
    ASSERT_TRUE(start["ads"].is_object()) << start["ads"];
    EXPECT_EQ(start["ads"]["AdRewardIsLoaded"], true);
    EXPECT_EQ(start["ads"]["showing"], nullptr);
    EXPECT_EQ(start["ads"]["watingTimeToShowInterstitial"], 30.0);
    EXPECT_EQ(start["ads"]["waitingLevelCounToShowInterstitial"], 0);
    // The analytics start-up's login is the only event a desktop sends before the first ad.
    EXPECT_EQ(start["events"], nlohmann::json::parse(R"([{"name": "login", "params": []}])"));

    const auto& showing = run.dumps[1];
    EXPECT_EQ(showing["ads"]["showing"], "rewarded");
    const auto& handlers = showing["ads"]["handlers"]["adsRewardCallback"];
    ASSERT_EQ(handlers.size(), 1u) << showing["ads"];
    const std::string skipHandler = handlers[0];
    ASSERT_EQ(showing["events"].size(), 1u) << showing["events"];
    const auto& impression = showing["events"][0];
    EXPECT_EQ(impression["name"], "ad_impression");
    std::vector<std::string> names;
    for (const auto& p : impression["params"])
        names.push_back(p["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"value", "ad_platform", "ad_format", "currency",
                                               "ad_unit_name", "ad_source"}));
    EXPECT_TRUE(impression["params"][0]["value"].is_number_float());
    EXPECT_EQ(impression["params"][2]["value"], "REWARDED");
    const int level = showing["level"]["number"];

    const auto& watched = run.dumps[2];
    EXPECT_EQ(watched["ads"]["showing"], nullptr);
    EXPECT_EQ(watched["ads"]["handlers"]["adsRewardCallback"], nlohmann::json::array());
    EXPECT_EQ(watched["level"]["number"], level + 1) << "the watched video skipped the level";
    EXPECT_EQ(watched["ads"]["AdRewardIsLoaded"], false);
    EXPECT_TRUE(HasLine(watched, "rewarded video failed to load: No fill (code 204); retrying in 2 s"));
    EXPECT_EQ(watched["events"], nlohmann::json::array());

    const auto& closed = run.dumps[3];
    EXPECT_EQ(closed["ads"]["showing"], nullptr);
    EXPECT_EQ(closed["level"]["number"], level + 1) << "a video closed early skips nothing";
    EXPECT_EQ(closed["ads"]["handlers"]["adsRewardCallback"], nlohmann::json::array({skipHandler}));
}

}  // namespace
