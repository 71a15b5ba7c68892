// The analytics outbox (events kept in SQLite until delivered) and its sender (batches POSTed to
// a collector on 127.0.0.1, retried with back-off), without the game around them.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/World.h"
#include "services/AnalyticsConfig.h"
#include "services/AnalyticsOutbox.h"
#include "services/AnalyticsSender.h"
#include "tests/services/AnalyticsTestCollector.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The fixed default time lets tests that care only about names and order leave it out.
AnalyticsOutgoing Event(const std::string& name, std::vector<AnalyticsParameter> params = {},
                        int64_t time = 1000) {
    return {name, std::move(params), time};
}

// The stored form of one parameter: an object holding its name and its value. A list of such
// objects keeps the parameters in order, whereas a plain json object keyed by parameter name would
// sort them.
json Param(const std::string& name, json value) {
    return {{"name", name}, {"value", std::move(value)}};
}

// Reduces stored events to their names, so that order and completeness can be checked in one
// comparison.
std::vector<std::string> Names(const std::vector<AnalyticsStored>& events) {
    std::vector<std::string> out;
    for (const auto& e : events)
        out.push_back(e.name);
    return out;
}

// Gives each test its own folder and collects the log lines. An outbox, a sender and a raw SQLite
// connection can then open the same file one after another.
class AnalyticsOutboxTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep parallel runs apart; the removal below clears what
        // an aborted run may have left under the same name.
        dir_ = fs::temp_directory_path() / ("pinheist-outbox-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path() const { return (dir_ / AnalyticsOutbox::kFileName).string(); }
    // The returned function writes into this fixture's lists, so it must not be called after the
    // fixture is gone. The outboxes using it are locals of the test bodies and end earlier.
    AnalyticsOutbox::LogSink Sink() {
        return [this](bool error, const std::string& line) { (error ? errors_ : infos_).push_back(line); };
    }
    // Counts the matching lines instead of only finding one, because several tests require a
    // message exactly once.
    int ErrorsWith(const std::string& needle) const {
        return static_cast<int>(std::count_if(errors_.begin(), errors_.end(), [&](const std::string& l) {
            return l.find(needle) != std::string::npos;
        }));
    }
    // Finds the files moved aside by the ".damaged-" in their names.
    std::vector<fs::path> Aside() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir_))
            if (e.path().filename().string().find(".damaged-") != std::string::npos) out.push_back(e.path());
        return out;
    }

    fs::path dir_;
    std::vector<std::string> errors_, infos_;
};

TEST_F(AnalyticsOutboxTest, EventsKeepOrderTypesAndIdsAcrossAReopenUntilRemoved) {
    const std::vector<AnalyticsParameter> params = {{"level_name", 12},
                                                    {"level", "Level_OP2_12(Clone)"},
                                                    {"value", 0.0125},
                                                    {"quote", "say \"hi\"\n\ttab"}};
    // The expected json is written out by hand, so the check does not depend on the code that
    // stores the parameters.
    const json stored = json::array({Param("level_name", 12), Param("level", "Level_OP2_12(Clone)"),
                                     Param("value", 0.0125), Param("quote", "say \"hi\"\n\ttab")});
    {
        AnalyticsOutbox box(100, Sink());
        ASSERT_TRUE(box.Open(Path()));
        // The time 1700000000123 does not fit in 32 bits, so a narrower type anywhere on the way
        // to the file and back would change it.
        box.Insert({Event("level_started", params, 1700000000123), Event("b"), Event("c")});
        box.Insert({Event("d")});
        EXPECT_EQ(box.Count(), 4u);

        const auto first = box.Take(2);
        ASSERT_EQ(Names(first), (std::vector<std::string>{"level_started", "b"}));
        EXPECT_EQ(first[0].params, stored);
        // The types need their own checks: json equality treats 12 and 12.0 as equal, so the
        // comparison above would miss an integer that came back as a float.
        EXPECT_TRUE(first[0].params[0]["value"].is_number_integer());
        EXPECT_TRUE(first[0].params[2]["value"].is_number_float());
        EXPECT_EQ(first[0].timeMs, 1700000000123);
        // An id is 32 lowercase hex digits. It has to differ between events, since both removal
        // and the collector's check for repeats go by it.
        EXPECT_TRUE(first[0].id.size() == 32 &&
                    first[0].id.find_first_not_of("0123456789abcdef") == std::string::npos)
            << first[0].id;
        EXPECT_NE(first[0].id, first[1].id);
        EXPECT_EQ(box.Take(2), first) << "taking does not remove";
        // An id that matches nothing is ignored and does not stop the real one beside it from
        // being removed.
        box.Remove({first[0].id, "no-such-id"});
    }
    // The first box was destroyed at the end of its scope, so what is read here can only come from
    // the file.
    AnalyticsOutbox again(100, Sink());
    ASSERT_TRUE(again.Open(Path()));
    const auto rest = again.Take(10);
    EXPECT_EQ(Names(rest), (std::vector<std::string>{"b", "c", "d"}));
    again.Remove({rest[0].id, rest[1].id, rest[2].id});
    EXPECT_EQ(again.Count(), 0u);
    EXPECT_TRUE(errors_.empty()) << errors_.front();
}

// Text that is not valid UTF-8 (an odd level name) is stored and sent with replacement
// characters instead of failing the whole batch.
TEST_F(AnalyticsOutboxTest, InvalidUtf8TextIsKeptReadable) {
    AnalyticsOutbox box(10, Sink());
    ASSERT_TRUE(box.Open(Path()));
    // Neither byte can occur in valid UTF-8, so each becomes its own replacement character, the
    // three bytes EF BF BD. Two bad bytes give two of them after "Level".
    box.Insert({Event("level_started", {{"level", std::string("Level\xff\xfe")}})});
    const auto taken = box.Take(1);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].params[0]["value"], "Level\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST_F(AnalyticsOutboxTest, AFullOutboxDropsTheOldestWithOneLinePerOverflow) {
    // The limit has to work the same way in the file and in memory. The file and the error lines
    // of the previous round are cleared first, or they would count again.
    for (const bool inFile : {true, false}) {
        SCOPED_TRACE(inFile ? "file" : "memory");
        errors_.clear();
        fs::remove(Path());
        AnalyticsOutbox box(5, Sink());
        // Open reports whether the events go to the file, so false is the expected answer in the
        // memory round, and the box still has to work.
        EXPECT_EQ(box.Open(inFile ? Path() : ""), inFile);
        // Eight events meet a limit of five, so e1, e2 and e3 are dropped. The inserts are
        // separate and three of them overflow, yet only one line is logged: it marks the start of
        // an overflow, not each loss.
        for (int i = 1; i <= 8; ++i)
            box.Insert({Event("e" + std::to_string(i))});
        EXPECT_EQ(box.Count(), 5u);
        EXPECT_EQ(box.Dropped(), 3u);
        EXPECT_EQ(Names(box.Take(10)), (std::vector<std::string>{"e4", "e5", "e6", "e7", "e8"}));
        EXPECT_EQ(ErrorsWith("the outbox is full (5 events waiting)"), 1);

        // Room again, then a second overflow: a second line.
        const auto two = box.Take(2);
        box.Remove({two[0].id, two[1].id});
        // Removing e4 and e5 left e6, e7 and e8. Three more make six, one over the limit, so e6 is
        // dropped. The room in between ended the first overflow, which is why a second line
        // appears.
        box.Insert({Event("e9"), Event("e10"), Event("e11")});
        EXPECT_EQ(Names(box.Take(10)), (std::vector<std::string>{"e7", "e8", "e9", "e10", "e11"}));
        EXPECT_EQ(ErrorsWith("the outbox is full"), 2);
    }
}

// A file that cannot be the outbox is moved aside and a fresh one takes the events; nothing
// reaches the game but an error line.
TEST_F(AnalyticsOutboxTest, DamagedFilesAreMovedAsideAndAFreshOutboxIsUsed) {
    // Writes a foreign schema straight into the outbox file. A failed ASSERT inside this lambda
    // leaves only the lambda, not the test.
    auto sqlite = [&](const char* sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(Path().c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        sqlite3_close(db);
    };
    // 2000 events with 200 characters each make at least 400,000 bytes, enough for cutting or
    // overwriting the file to hit real rows. The box closes when the lambda returns, before the
    // file is altered.
    auto fullOutbox = [&] {
        AnalyticsOutbox box(100000, nullptr);
        ASSERT_TRUE(box.Open(Path()));
        std::vector<AnalyticsOutgoing> many;
        for (int i = 0; i < 2000; ++i)
            many.push_back(Event("event", {{"n", std::string(200, 'x')}}));
        box.Insert(many);
    };
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    const std::vector<Case> cases = {
        {"not a database", [&] { std::ofstream(Path()) << std::string(5000, 'z'); }},
        {"another table", [&] { sqlite("CREATE TABLE prefs (key TEXT PRIMARY KEY, value INTEGER)"); }},
        {"another events table", [&] { sqlite("CREATE TABLE events (a TEXT, b TEXT)"); }},
        {"an extra index",
         [&] {
             // The table has the columns that the damaged-row test below writes to, but the
             // additional index is enough for the file to be refused.
             sqlite(
                 "CREATE TABLE events (seq INTEGER PRIMARY KEY AUTOINCREMENT, id TEXT NOT NULL UNIQUE, name "
                 "TEXT NOT "
                 "NULL, params TEXT NOT NULL, time_ms INTEGER NOT NULL); CREATE INDEX x ON events(name)");
         }},
        {"truncated",
         [&] {
             fullOutbox();
             fs::resize_file(Path(), fs::file_size(Path()) / 2);
         }},
        {"pages overwritten",
         [&] {
             fullOutbox();
             // Opened for reading and writing, because opening for output alone would empty the
             // file.
             std::fstream f(Path(), std::ios::in | std::ios::out | std::ios::binary);
             // Overwrites 16,384 bytes from offset 12,288 on. The start of the file with the
             // SQLite header stays intact, so looking at the header alone would not reveal the
             // damage.
             f.seekp(4096 * 3);
             f << std::string(4096 * 4, '\x55');
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Files moved aside by the previous case have to go, or the count of exactly one below
        // would include them.
        for (const auto& p : Aside())
            fs::remove(p);
        fs::remove(Path());
        errors_.clear();
        c.make();
        AnalyticsOutbox box(100, Sink());
        // Open still returns true, because a fresh file replaces the damaged one and the events go
        // to disk as usual.
        EXPECT_TRUE(box.Open(Path()));
        EXPECT_EQ(ErrorsWith("is damaged"), 1) << (errors_.empty() ? "" : errors_.front());
        EXPECT_EQ(Aside().size(), 1u);
        // Nothing is salvaged from a damaged file: even the truncated one, which held 2000 events
        // before, leads to an empty outbox.
        EXPECT_EQ(box.Count(), 0u);
        box.Insert({Event("after")});
        EXPECT_EQ(Names(box.Take(5)), std::vector<std::string>{"after"});
    }
}

TEST_F(AnalyticsOutboxTest, AnUnopenableFileKeepsTheEventsInMemory) {
    fs::create_directories(Path());  // a folder where the file should be
    AnalyticsOutbox box(100, Sink());
    // Unlike a damaged file, this path gives no usable file at all. Open returns false, while
    // inserting, taking and removing keep working in memory.
    EXPECT_FALSE(box.Open(Path()));
    EXPECT_FALSE(box.InFile());
    EXPECT_EQ(ErrorsWith("events kept in memory only"), 1);
    box.Insert({Event("a"), Event("b")});
    const auto taken = box.Take(5);
    EXPECT_EQ(Names(taken), (std::vector<std::string>{"a", "b"}));
    box.Remove({taken[0].id});
    EXPECT_EQ(Names(box.Take(5)), std::vector<std::string>{"b"});
}

// Rows that are not what the outbox wrote are dropped with a line; the good ones around them go.
TEST_F(AnalyticsOutboxTest, DamagedRowsAreDroppedAndTheRestIsTaken) {
    {
        AnalyticsOutbox box(100, nullptr);
        ASSERT_TRUE(box.Open(Path()));
        box.Insert({Event("good1")});
    }
    sqlite3* db = nullptr;
    // The rows go in through a separate connection, after the outbox that created the table has
    // closed.
    ASSERT_EQ(sqlite3_open(Path().c_str(), &db), SQLITE_OK);
    // Each row is something SQLite accepts but the outbox would not write, such as params that are
    // not json or not an array, or an id stored as a blob. The time 'noon' stays text, because an
    // integer column keeps a value it cannot convert.
    for (const char* sql :
         {"INSERT INTO events (id, name, params, time_ms) VALUES ('a', 'bad', 'not json', 1)",
          "INSERT INTO events (id, name, params, time_ms) VALUES ('b', 'bad', '{\"x\":1}', 1)",
          "INSERT INTO events (id, name, params, time_ms) VALUES ('c', '', '[]', 1)",
          "INSERT INTO events (id, name, params, time_ms) VALUES ('d', 'bad', '[]', 'noon')",
          "INSERT INTO events (id, name, params, time_ms) VALUES (x'00', 'bad', '[]', 1)"})
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);
    AnalyticsOutbox box(100, Sink());
    ASSERT_TRUE(box.Open(Path()));
    box.Insert({Event("good2")});
    // The five bad rows lie between the two good ones. Asking for two still returns both, so rows
    // that are dropped do not use up the requested number.
    EXPECT_EQ(Names(box.Take(2)), (std::vector<std::string>{"good1", "good2"}));
    EXPECT_EQ(ErrorsWith("dropped 5 damaged event rows"), 1);
    // The bad rows are gone from the count as well, so they cannot be read and reported again on
    // the next take.
    EXPECT_EQ(box.Count(), 2u);
}

// ---- the sender ----

AnalyticsSenderSettings Fast(const std::string& url) {
    AnalyticsSenderSettings s;
    s.collectorUrl = url;
    s.platform = "android";
    // With two events to a batch, a handful of events already needs several requests, which makes
    // order and repeats visible.
    s.batchSize = 2;
    s.batchDelay = 0;
    // The delay doubles from 0.2 s and reaches its limit of 0.4 s at the second failure, so the
    // retry tests stay short.
    s.retryFirst = 0.2;
    s.retryMax = 0.4;
    s.exitWait = 2;
    return s;
}

// Lists what the collector kept, in order of arrival; a batch that arrives twice shows up once.
std::vector<std::string> KeptNames(const testsupport::TestCollector& c) {
    std::vector<std::string> out;
    for (const auto& e : c.Kept())
        out.push_back(e["name"]);
    return out;
}

TEST_F(AnalyticsOutboxTest, BatchesCarryIdsAndLeaveTheOutboxOnlyOn2xx) {
    testsupport::TestCollector collector;
    ASSERT_TRUE(collector.Start());
    // The answer depends on the request's index: requests 0 and 1 are refused and everything from
    // request 2 on is accepted.
    collector.SetAnswers([](int i) { return i < 2 ? 500 : 200; });
    AnalyticsSenderSettings settings = Fast(collector.Url());
    settings.batchDelay = 0.3;  // the three are in the outbox before the first batch leaves
    AnalyticsSender sender(Path(), settings);
    sender.Start();
    sender.Enqueue(Event("level_started", {{"level_name", 1}, {"level", "L"}}, 42));
    sender.Enqueue(Event("b"));
    sender.Enqueue(Event("c"));
    ASSERT_TRUE(collector.WaitForKept(3, 10));
    sender.Stop();

    EXPECT_EQ(KeptNames(collector), (std::vector<std::string>{"level_started", "b", "c"}));
    const auto requests = collector.Requests();
    // Requests 0, 1 and 2 all carry the first batch of two, and the third event needs one more,
    // hence at least four.
    ASSERT_GE(requests.size(), 4u);
    // The refused batch is sent again as it was, with the same ids.
    EXPECT_EQ(requests[0].body["events"], requests[2].body["events"]);
    EXPECT_EQ(requests[2].body["platform"], "android");
    EXPECT_EQ(requests[2].body["sender"], "pinheist");
    const json& first = requests[2].body["events"][0];
    EXPECT_EQ(first["time"], 42);
    EXPECT_EQ(first["params"], json::array({Param("level_name", 1), Param("level", "L")}));
    // Backed off: roughly 0.2 s, then 0.4 s (±10 %) between the attempts.
    EXPECT_GE(requests[1].at - requests[0].at, std::chrono::milliseconds(175));
    // The limits are the delays less ten percent jitter, 180 ms and 360 ms, with 5 ms of slack.
    // Only the lower side is checked, so a slow machine cannot make this fail.
    EXPECT_GE(requests[2].at - requests[1].at, std::chrono::milliseconds(355));

    const auto st = sender.stats();
    EXPECT_EQ(st.delivered, 3u);
    EXPECT_EQ(st.failedAttempts, 2u);
    EXPECT_EQ(st.waiting, 0u);
    // Opens the file with a separate outbox after the sender has stopped, to see that delivered
    // events really left the disk and not just the sender's own count.
    AnalyticsOutbox box(100, nullptr);
    ASSERT_TRUE(box.Open(Path()));
    EXPECT_EQ(box.Count(), 0u);
    const auto lines = sender.TakeLogLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_TRUE(lines[0].error);
    EXPECT_NE(lines[0].text.find("failed (HTTP 500); events stay in the outbox"), std::string::npos)
        << lines[0].text;
    // The recovery is already the second line although two attempts failed, so an outage is
    // reported once and not for each retry.
    EXPECT_NE(lines[1].text.find("takes events again after 2 failed attempts"), std::string::npos)
        << lines[1].text;
}

TEST_F(AnalyticsOutboxTest, RetryDelaysDoubleUpToTheLimitWithTenPercentJitter) {
    AnalyticsSenderSettings s;  // 1 s doubling to 60 s
    struct Row {
        int failures;
        float jitter;
        double seconds;
    };
    // The delay is 1 s times two to the power of failures minus one, capped at 60 s: six failures
    // give 32 s, seven would give 64 s and are capped. Jitter scales the capped value, so 60 s can
    // become 66 s. It is itself limited to 1, so a jitter of 5 turns 4 s into 4.4 s, not 6 s. At
    // 500 failures the doubling must still end at the cap.
    for (const Row& r : {Row{1, 0, 1}, Row{2, 0, 2}, Row{3, 0, 4}, Row{6, 0, 32}, Row{7, 0, 60},
                         Row{500, 0, 60}, Row{1, 1, 1.1}, Row{1, -1, 0.9}, Row{7, 1, 66}, Row{3, 5, 4.4}})
        EXPECT_NEAR(AnalyticsSender::RetryDelay(s, r.failures, r.jitter), r.seconds, 1e-9)
            << r.failures << " failures, jitter " << r.jitter;
}

// Down, then up: what waited arrives, each event once, in order. An answer lost on the way back
// makes the sender repeat a batch; its ids let the collector keep one copy.
TEST_F(AnalyticsOutboxTest, ACollectorDownThenUpGetsEveryEventOnce) {
    // Picks a port on which nothing listens yet. The sender starts against it while it is dead,
    // and the collector opens on the same one later.
    const int port = testsupport::TestCollector::FreePort();
    ASSERT_NE(port, 0);
    AnalyticsSender sender(Path(), Fast("http://127.0.0.1:" + std::to_string(port) + "/collect"));
    sender.Start();
    for (const char* name : {"a", "b", "c", "d", "e"})
        sender.Enqueue(Event(name));
    // Polls for at most about 3 s until two attempts have failed, instead of relying on a fixed
    // sleep.
    for (int i = 0; i < 300 && sender.stats().failedAttempts < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE(sender.stats().failedAttempts, 2u);
    // Failed attempts remove nothing, so all five events are still waiting.
    EXPECT_EQ(sender.stats().waiting, 5u);

    testsupport::TestCollector collector;
    // An answer of 0 means that the collector keeps the batch but the sender gets no reply. The
    // sender has to treat a and b as undelivered and send them again, which makes the two repeats
    // counted below.
    collector.SetAnswers([](int i) { return i == 0 ? 0 : 200; });  // the first answer is lost
    ASSERT_TRUE(collector.Start(port));
    sender.Enqueue(Event("f"));
    ASSERT_TRUE(collector.WaitForKept(6, 10));
    // The collector can hold the sixth event before the sender has handled the reply, so the
    // delivered count is read only after the stop.
    sender.Stop();
    int repeats = 0;
    EXPECT_EQ(collector.Kept(&repeats).size(), 6u);
    EXPECT_EQ(KeptNames(collector), (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));
    EXPECT_EQ(repeats, 2) << "the batch whose answer was lost came twice";
    EXPECT_EQ(sender.stats().delivered, 6u);
}

// Without a collector the events wait in the file; the next start with one sends them. Stopping
// sends what waits while the collector answers, and never waits long for one that does not.
TEST_F(AnalyticsOutboxTest, EventsWaitForALaterRunAndStopIsBounded) {
    {
        AnalyticsSender offline(Path(), Fast(""));
        offline.Start();
        offline.Enqueue(Event("x"));
        offline.Enqueue(Event("y"));
        offline.Stop();
        EXPECT_EQ(offline.stats().waiting, 2u);
    }
    testsupport::TestCollector collector;
    ASSERT_TRUE(collector.Start());
    {
        AnalyticsSenderSettings s = Fast(collector.Url());
        s.batchDelay = 60;  // nothing goes during the run: the stop sends it
        AnalyticsSender sender(Path(), s);
        sender.Start();
        sender.Enqueue(Event("z"));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        sender.Stop();
    }
    // The events x and y come from the earlier run and go out before z, so the order holds across
    // runs. Three events at two to a batch also show that stopping sends more than one batch.
    EXPECT_EQ(KeptNames(collector), (std::vector<std::string>{"x", "y", "z"}));

    // A collector that takes the request and never answers: the stop gives up after its wait,
    // and the event stays for the next start.
    collector.SetAnswers([](int) {
        // The delay is longer than both the exit wait of 0.5 s and the 2.5 s allowed below, so a
        // stop that waited for the answer would fail the test.
        std::this_thread::sleep_for(std::chrono::seconds(3));
        return 0;
    });
    AnalyticsSenderSettings s = Fast(collector.Url());
    s.batchDelay = 60;
    s.exitWait = 0.5;
    // Set far above the exit wait, so that it cannot be the request's own timeout that ends the
    // stop in time.
    s.requestTimeout = 30;
    AnalyticsSender hanging(Path(), s);
    hanging.Start();
    hanging.Enqueue(Event("late"));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto before = std::chrono::steady_clock::now();
    hanging.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(2500));
    // Giving up on the request is not delivery: the event still counts as waiting.
    EXPECT_EQ(hanging.stats().waiting, 1u);
    collector.Stop();
}

TEST(AnalyticsConfigTest, TheShippedFileSendsNowhereWithValidSettings) {
    // Clears the cache so that the config is loaded anew; the call at the end keeps this instance
    // from being handed to later tests.
    eng::Assets::ClearCache();
    eng::World world;
    std::string error;
    auto config = eng::Assets::Get<AnalyticsConfig>("AnalyticsConfig", &error);
    ASSERT_TRUE(config) << error;
    std::vector<std::string> errors;
    const AnalyticsSenderSettings s = config->Settings(errors);
    EXPECT_EQ(errors, std::vector<std::string>{});
    EXPECT_EQ(s.collectorUrl, "");
    EXPECT_EQ(s.batchSize, 50u);
    EXPECT_EQ(s.retryFirst, 1.0);
    EXPECT_EQ(s.retryMax, 60.0);
    eng::Assets::ClearCache();
}

TEST(AnalyticsConfigTest, CollectorUrlsAndRangesAreChecked) {
    // The scheme may be in any letter case, and a host alone is enough, without port or path.
    // Among the bad ones, a port without a host, a space and a line break are all refused.
    for (const char* ok : {"http://127.0.0.1:8080/collect", "HTTPS://collector.example/v1?k=1", "http://h"})
        EXPECT_TRUE(AnalyticsSenderSettings::IsCollectorUrl(ok)) << ok;
    for (const char* bad : {"", "ftp://h/x", "file:///etc/passwd", "http://", "http:///path", "127.0.0.1:80",
                            "javascript:alert(1)", "http://a b", "http://h/\n", "https://:80/"})
        EXPECT_FALSE(AnalyticsSenderSettings::IsCollectorUrl(bad)) << bad;

    // Each setting is checked separately: a bad one falls back to its default and logs a line,
    // while the good ones around it are kept.
    AnalyticsConfig config;
    config.collectorUrl = "ftp://h/x";
    config.batchSize = 0;
    config.maxEvents = 5;
    config.retryFirstSeconds = 2;
    // The value is measured against the first delay of 2 s. Only the maximum is replaced, by 60 s;
    // the first delay stays at 2 s.
    config.retryMaxSeconds = 1;  // below the first delay
    // NaN compares false with every number, so a check that only asks whether the value is too
    // small or too large would let it through.
    config.requestTimeoutSeconds = std::numeric_limits<float>::quiet_NaN();
    config.exitWaitSeconds = 10;
    std::vector<std::string> errors;
    const AnalyticsSenderSettings s = config.Settings(errors);
    EXPECT_EQ(s.collectorUrl, "");
    EXPECT_EQ(s.batchSize, 50u);
    EXPECT_EQ(s.maxEvents, 10000u);
    EXPECT_EQ(s.retryFirst, 2.0);
    EXPECT_EQ(s.retryMax, 60.0);
    EXPECT_EQ(s.requestTimeout, 5.0);
    EXPECT_EQ(s.exitWait, 10.0);
    // One line each for the URL, the batch size, the event limit, the maximum delay and the
    // request timeout. The first delay and the exit wait are valid and add none.
    ASSERT_EQ(errors.size(), 5u);
    EXPECT_EQ(
        errors[0],
        "AnalyticsConfig: collectorUrl 'ftp://h/x' is not an http or https URL; events stay in the outbox");
    EXPECT_EQ(errors[1], "AnalyticsConfig: batchSize 0 is outside 1 to 500; using the default");
}

}  // namespace
