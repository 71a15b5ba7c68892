// The game run headless as a phone (--platform android) against a collector on 127.0.0.1: every
// event the game sends arrives with its parameters, in order, once; with the collector down the
// events wait in the outbox of the data folder and arrive, each once, when it is back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "services/AnalyticsOutbox.h"
#include "tests/services/AnalyticsTestCollector.h"
#include "tests/support/HeadlessRun.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

class AnalyticsRoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("pinheist-analytics-road-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        port_ = testsupport::TestCollector::FreePort();
        ASSERT_NE(port_, 0);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs of one test share their data folder (progress and outbox).
    testsupport::HeadlessRun Run(const std::string& script) {
        const std::string url = "http://127.0.0.1:" + std::to_string(port_) + "/collect";
        auto r = testsupport::RunHeadless(dir_, script, "--platform android --collector " + url, true);
        EXPECT_EQ(r.exitCode, 0) << r.errors;
        return r;
    }

    // The losing script of level 2 as the level's authors keep it.
    static std::string LoseLevel2() {
        std::ifstream in(fs::path(PINHEIST_LEVEL_SCRIPTS) / "2.lose");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_FALSE(text.empty());
        return text + "\nwait 3\n";
    }

    // Every event the game recorded in a run, oldest first.
    static std::vector<json> Recorded(const testsupport::HeadlessRun& r) {
        std::vector<json> out;
        for (const json& d : r.dumps)
            for (const json& e : d["events"])
                out.push_back(e);
        return out;
    }

    // The collector's events as the game's record shows them: name and ordered parameters.
    static std::vector<json> AsRecorded(const std::vector<json>& kept) {
        std::vector<json> out;
        for (const json& e : kept)
            out.push_back({{"name", e["name"]}, {"params", e["params"]}});
        return out;
    }

    static json LevelEvent(const std::string& name, int level, const std::string& map) {
        return {{"name", name},
                {"params", json::array({{{"name", "level_name"}, {"value", level}},
                                        {{"name", "level"}, {"value", map}},
                                        {{"name", "level_by_index"},
                                         {"value", "level-" + std::to_string(level) + "_" + map}}})}};
    }

    // The events of the level flow, leaving out the start-up login and the ad revenue reports.
    static std::vector<json> FlowEvents(const std::vector<json>& events) {
        std::vector<json> out;
        for (const json& e : events)
            if (e["name"] != "login" && e["name"] != "ad_impression") out.push_back(e);
        return out;
    }

    fs::path dir_;
    int port_ = 0;
};

const char* const kPlay =
    "wait 3.5\n"
    "click Canvas/PopupHome/BtnPlay\n"
    "wait 1.5\n";

TEST_F(AnalyticsRoadTest, EveryEventArrivesOnceAlsoAfterTheCollectorWasDown) {
    // Level 1 won (the debug end button), on into level 2, back home, level 2 again and lost.
    testsupport::TestCollector up;
    ASSERT_TRUE(up.Start(port_));
    const auto first = Run(std::string(kPlay) +
                           "click Canvas/PopupInGame/BtnEndGame\n"
                           "wait 2.5\n"
                           "dump\n"
                           "click Canvas/PopupEndGameWIN/Panel/BtnContinue\n"
                           "wait 3\n"
                           "dump\n"
                           "click Canvas/PopupInGame/BtnBack\n" +
                           kPlay + LoseLevel2() + "dump\n");
    ASSERT_EQ(first.dumps.size(), 3u) << first.errors;
    EXPECT_EQ(first.dumps[0]["endGame"]["type"], "WIN");
    const std::string map1 = first.dumps[0]["level"]["template"];
    const json& lost = first.dumps[2];
    ASSERT_EQ(lost["level"]["number"], 2);
    ASSERT_EQ(lost["endGame"]["type"], "LOSE") << "tests/levels/scripts/2.lose no longer loses level 2";
    const std::string map2 = lost["level"]["template"];
    const std::vector<json> sent = Recorded(first);
    EXPECT_EQ(FlowEvents(sent),
              (std::vector<json>{LevelEvent("level_started", 1, map1),
                                 {{"name", "first_start_level_1_funnel"}, {"params", json::array()}},
                                 LevelEvent("level_completed", 1, map1),
                                 LevelEvent("level_started", 2, map2),
                                 LevelEvent("level_started", 2, map2),
                                 LevelEvent("level_failed", 2, map2)}));

    int repeats = 0;
    const auto kept = up.Kept(&repeats);
    EXPECT_EQ(AsRecorded(kept), sent) << "every event arrives, in order, with its parameters";
    EXPECT_EQ(repeats, 0);
    for (const auto& r : up.Requests()) {
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.body["platform"], "android");
    }
    EXPECT_EQ(lost["analyticsOutbox"]["collector"], "http://127.0.0.1:" + std::to_string(port_) + "/collect");
    up.Stop();

    // The collector is down: level 2 lost again; its events wait in the outbox.
    const auto offline = Run(std::string(kPlay) + LoseLevel2() + "dump\n");
    ASSERT_EQ(offline.dumps.size(), 1u);
    const std::vector<json> waited = Recorded(offline);
    EXPECT_EQ(FlowEvents(waited),
              (std::vector<json>{LevelEvent("level_started", 2, map2), LevelEvent("level_failed", 2, map2)}));
    EXPECT_EQ(offline.dumps[0]["analyticsOutbox"]["delivered"], 0);
    {
        AnalyticsOutbox box(100000, nullptr);
        ASSERT_TRUE(box.Open((dir_ / "data" / AnalyticsOutbox::kFileName).string()));
        EXPECT_EQ(box.Count(), waited.size());
    }

    // Back up: what waited arrives first, then the new run's events; nothing of the first run
    // comes again.
    testsupport::TestCollector back;
    ASSERT_TRUE(back.Start(port_));
    const auto again = Run(std::string(kPlay) +
                           "click Canvas/PopupInGame/BtnEndGame\n"
                           "wait 2.5\n"
                           "dump\n");
    std::vector<json> expected = waited;
    for (const json& e : Recorded(again))
        expected.push_back(e);
    const auto keptAgain = back.Kept(&repeats);
    EXPECT_EQ(AsRecorded(keptAgain), expected);
    EXPECT_EQ(repeats, 0);
    for (const json& e : keptAgain)
        for (const json& earlier : kept)
            EXPECT_NE(e["id"], earlier["id"]);
    AnalyticsOutbox box(100000, nullptr);
    ASSERT_TRUE(box.Open((dir_ / "data" / AnalyticsOutbox::kFileName).string()));
    EXPECT_EQ(box.Count(), 0u);
}

}  // namespace
