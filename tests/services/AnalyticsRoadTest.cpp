// The game run headless as a phone (--platform android) against a collector on 127.0.0.1: every
// event the game sends arrives with its parameters, in order, once; with the collector down the
// events wait in the outbox of the data folder and arrive, each once, when it is back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/Options.h"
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

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/collect"; }

    // Runs of one test share their data folder (progress and outbox).
    testsupport::HeadlessRun Run(const std::string& script, const std::string& options = "") {
        auto r = testsupport::RunHeadless(
            dir_, script, options.empty() ? "--platform android --collector " + Url() : options, true);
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
    EXPECT_EQ(lost["analyticsOutbox"]["collector"], Url());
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

// A desktop plays without the phone-only events: only the start-up login reaches the collector,
// also when the outbox file it finds is damaged. A collector URL that is not http or https is
// refused with an error line: the events wait.
TEST_F(AnalyticsRoadTest, ADesktopSendsOnlyTheLoginAndABadCollectorKeepsTheEvents) {
    testsupport::TestCollector up;
    ASSERT_TRUE(up.Start(port_));
    const std::string level = std::string(kPlay) +
                              "click Canvas/PopupInGame/BtnEndGame\n"
                              "wait 2.5\n"
                              "dump\n";
    fs::create_directories(dir_ / "data");
    std::ofstream(dir_ / "data" / AnalyticsOutbox::kFileName) << std::string(3000, '#');
    const auto desktop = Run(level, "--collector " + Url());
    ASSERT_EQ(desktop.dumps.size(), 1u);
    EXPECT_EQ(desktop.dumps[0]["endGame"]["type"], "WIN");
    const auto log = testsupport::LogTexts(desktop.dumps[0]);
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& l) {
                                return l.find("analytics.sqlite is damaged") != std::string::npos &&
                                       l.find("started a fresh outbox") != std::string::npos;
                            }),
              1);
    EXPECT_EQ(FlowEvents(Recorded(desktop)), std::vector<json>{});
    EXPECT_EQ(AsRecorded(up.Kept()), Recorded(desktop));
    ASSERT_FALSE(up.Requests().empty());
    EXPECT_EQ(up.Requests()[0].body["platform"], "desktop");

    const size_t before = up.Requests().size();
    const auto refused =
        Run(level, "--platform ios --collector ftp://127.0.0.1:" + std::to_string(port_) + "/");
    ASSERT_EQ(refused.dumps.size(), 1u);
    const auto lines = testsupport::LogTexts(refused.dumps[0]);
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "Analytics: collector 'ftp://127.0.0.1:" + std::to_string(port_) +
                            "/' is not an http or https URL; events stay in the outbox"),
              lines.end());
    EXPECT_EQ(refused.dumps[0]["analyticsOutbox"]["collector"], nullptr);
    EXPECT_EQ(refused.dumps[0]["analyticsOutbox"]["waiting"], Recorded(refused).size());
    EXPECT_EQ(up.Requests().size(), before);
}

TEST(AnalyticsOptionsTest, PlatformAndCollectorOptions) {
    using Kind = eng::Platform::Kind;
    struct Row {
        std::vector<const char*> args;
        bool ok;
        Kind platform;
        std::optional<std::string> collector;
    };
    const std::vector<Row> rows = {
        {{"pinheist"}, true, Kind::Desktop, std::nullopt},
        {{"pinheist", "--platform", "android"}, true, Kind::Android, std::nullopt},
        {{"pinheist", "--platform", "IOS", "--collector", "http://h/c"}, true, Kind::IOS, "http://h/c"},
        {{"pinheist", "--platform", "desktop", "--collector", ""}, true, Kind::Desktop, ""},
        {{"pinheist", "--platform", "phone"}, false, Kind::Desktop, std::nullopt},
        {{"pinheist", "--platform"}, false, Kind::Desktop, std::nullopt},
        {{"pinheist", "--collector"}, false, Kind::Desktop, std::nullopt},
    };
    for (const Row& r : rows) {
        app::Options o;
        std::string error;
        const bool ok =
            app::ParseOptions(static_cast<int>(r.args.size()), const_cast<char**>(r.args.data()), o, error);
        const std::string what = r.args.size() > 1 ? std::string(r.args[1]) : "no options";
        EXPECT_EQ(ok, r.ok) << what << ": " << error;
        if (!ok) continue;
        EXPECT_EQ(o.platform, r.platform) << what;
        EXPECT_EQ(o.collector, r.collector) << what;
    }
}

}  // namespace
