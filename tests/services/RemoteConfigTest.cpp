// The analytics component's start-up over our remote configuration service: the steps and their
// log lines for a usable, an unusable, a failing and a missing source; the remote values that are
// taken and refused; what they change in the ad pacing and the next level's art set; a server that
// takes its time never holding the first frames up; the runner's --remote-config.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/GameBase.h"
#include "core/GameManager.h"
#include "core/Level.h"
#include "core/LevelManager.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "services/AdManager.h"
#include "services/AdMediationManager.h"
#include "services/AdSdk.h"
#include "services/AnalyticsManager.h"
#include "services/AnalyticsService.h"
#include "services/RemoteConfig.h"
#include "tests/support/FreshState.h"
#include "tests/support/HeadlessRun.h"

namespace fs = std::filesystem;

namespace {

// Runs the analytics start-up in an in-process world, one 1/60-second frame at a time, and judges
// it by the captured log, the preference store and the component's dependency status. A test names
// a source through the process-wide override before the component exists, then ticks until a
// closing line shows in the log, because the fetch ends on a worker at no fixed frame. Log, store,
// caches, platform kind and clock are shared state, so they are reset around each test and between
// the cases of a loop. The last test drives the real executable instead and reads its dump.
constexpr float kFrame = 1.0f / 60.0f;

// An HTTP server on a free local port that answers one request with `body`, but only once the
// test releases it.
class HeldServer {
public:
    explicit HeldServer(std::string body) : body_(std::move(body)) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel pick a free port; getsockname() below reads back which one, for
        // url().
        addr.sin_port = 0;
        bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        listen(listener_, 1);
        socklen_t len = sizeof addr;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        // Started last: by now the socket listens, the port is known and every member is
        // initialised, and Serve() uses several of them from its own thread. A client may connect
        // before accept() is reached, since the kernel queues the connection.
        thread_ = std::thread([this] { Serve(); });
    }
    // The order matters. Release() frees a Serve() that waits to answer, shutdown() frees one
    // still in accept(), and only then can join() return. The join comes before the members go
    // away, because Serve() reads them, and destroying a joinable std::thread would end the
    // process.
    ~HeldServer() {
        Release();
        shutdown(listener_, SHUT_RDWR);  // a server never asked must not hold the test at accept()
        thread_.join();
        close(listener_);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/values.json"; }
    void Release() {
        // A second set_value() on a promise throws, and the destructor calls this again after a
        // test that has already released the answer.
        if (!released_) {
            released_ = true;
            release_.set_value();
        }
    }
    // True from the moment a connection is accepted, before its request is read. It is atomic
    // because the server thread sets it while the test thread polls it.
    bool asked() const { return asked_; }

private:
    void Serve() {
        const int client = accept(listener_, nullptr, nullptr);
        // Negative once the destructor has shut the listener down without a client having come.
        if (client < 0) return;
        asked_ = true;
        char buffer[4096];
        std::string request;
        // A request can arrive in several pieces, so reading goes on until the blank line that
        // ends the HTTP headers. A closed or failed connection ends the loop too.
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = read(client, buffer, sizeof buffer);
            if (n <= 0) break;
            request.append(buffer, static_cast<size_t>(n));
        }
        // Blocks until Release(), or returns at once if that came first. get_future() may be
        // called once per promise, which fits a server that answers one request.
        release_.get_future().wait();
        // Content-Length is the body's size in bytes, so the client knows where the answer ends.
        const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                   std::to_string(body_.size()) + "\r\nConnection: close\r\n\r\n" + body_;
        (void)!write(client, answer.data(), answer.size());
        close(client);
    }

    std::string body_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::promise<void> release_;
    bool released_ = false;
    std::atomic<bool> asked_{false};
};

// A local port that was free a moment ago: nothing listens there.
int ClosedPort() {
    // The socket is bound, so the kernel assigns it a port, but it never listens. After close() a
    // connection to that port is refused at once rather than timing out.
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    close(s);
    return ntohs(addr.sin_port);
}

std::vector<std::string> LogTexts() {
    std::vector<std::string> out;
    for (const auto& l : eng::Log::Captured())
        out.push_back(l.text);
    return out;
}

// Finds `needle` anywhere in a line, but the level must match exactly: an error line is not found
// with the default Info. The search covers everything captured since the last clear.
bool Logged(const std::string& needle, eng::LogLevel level = eng::LogLevel::Info) {
    return std::any_of(eng::Log::Captured().begin(), eng::Log::Captured().end(), [&](const eng::LogLine& l) {
        return l.level == level && l.text.find(needle) != std::string::npos;
    });
}

// The lines a start-up ends with, one way or the other.
bool StartUpOver() {
    // Two of these endings are logged as Info and two as Error, so the latter must name their
    // level. A line left over from an earlier case would end the next wait before its start-up
    // began, which is why each case clears the log first.
    return Logged("Remote configuration values applied.") || Logged("Fetching data did not completed!") ||
           Logged("Remote value of ", eng::LogLevel::Error) ||
           Logged("Could not resolve all remote configuration dependencies", eng::LogLevel::Error);
}

class RemoteConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        Fresh();
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        dir_ = fs::temp_directory_path() / ("pinheist-remote-" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // The world goes first, so that its components are gone before the source and the store
        // they work with are reset.
        world_.reset();
        // The override outlives the fixture; left set, it would point the next test at a file in
        // the folder removed below.
        RemoteConfig::SetSourceOverride(std::nullopt);
        Fresh();
        fs::remove_all(dir_);
    }
    // Also called between the cases of a loop. It leaves the world and the source override alone,
    // so a caller destroys its old world first.
    static void Fresh() {
        testsupport::ResetStoreAndCaches();
        eng::Platform::SetKind(eng::Platform::Kind::Desktop);
        eng::Clock::ClearOverride();
    }

    std::string WriteDocument(const std::string& name, const std::string& text) {
        const fs::path file = dir_ / name;
        // The temporary stream is flushed and closed at the end of this statement, so the document
        // is complete before its path is handed out. Writing the same name again replaces the old
        // text.
        std::ofstream(file) << text;
        return file.string();
    }

    // A world with nothing but the analytics component, started on `source`.
    void StartBare(std::optional<std::string> source) {
        // Set before the component is created, so that its start-up already finds this source;
        // nullopt means no override.
        RemoteConfig::SetSourceOverride(std::move(source));
        world_ = std::make_unique<eng::World>();
        manager_ = eng::GameObject::Create("AnalyticsServices")->AddComponent<AnalyticsManager>();
    }
    // Frames until `done` holds, with a few milliseconds between them for the fetch worker.
    bool TickUntil(const std::function<bool()>& done, double realSeconds = 10) {
        // Measured on the steady clock, so a test that overrides eng::Clock still gets its full
        // real-time limit. The condition is tested before the limit and before a frame: if it
        // already holds, no frame runs. False means the time ran out.
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            world_->Tick(kFrame);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Advances game time without waiting for real time: 120 frames are two game seconds, however
    // fast they run.
    void Tick(int frames) {
        for (int i = 0; i < frames; ++i)
            world_->Tick(kFrame);
    }

    fs::path dir_;
    std::unique_ptr<eng::World> world_;
    // Set by StartBare() and valid only as long as that world; it stays null in the tests that
    // load a scene.
    AnalyticsManager* manager_ = nullptr;
};

// Numbers and flags alike are given as strings. USING_ONLY_ADMOB is "2" on purpose: a flag is on
// for 1 and off for 2, so the log shows False for it and True for the theme flag's "1".
const char* const kGoodDocument = R"({"FIRST_OPEN_COUNT_LEVEL_WIN_TURN_ON_ADS": "3",
    "COUNT_LEVEL_WIN_SHOW_ADS": "4", "INTERSTITIAL_TIME_LEVEL_COMPLETED": "45",
    "USING_ONLY_ADMOB": "2", "MIN_LEVEL_TO_CLEAN_BODY": "12", "USING_SIMPLE_THEME_TYPE_3": "1"})";

TEST_F(RemoteConfigTest, StartUpStepsAndLinesForEachKindOfSource) {
    struct Case {
        const char* name;
        std::string document;  // written to a file; "-" no file at all (the path is missing),
                               // "refused" a URL where nothing listens
        bool useSource;        // false: no source configured
        // The status expected once the start-up is over, which is not the same as the fetch's
        // success.
        RemoteDependencyStatus status;
        std::vector<std::string> lines;  // every line of the start-up but the analytics ones
    };
    // The time in this line comes from the clock override set for each case below.
    const std::string fetched = "Remote data loaded and ready (last fetch time 2027-03-01T10:00:00).";
    // The dependency check fails only for the missing file, which ends the start-up before
    // "Fetching data...". Broken, oversized, refused and absent sources pass it and fail in the
    // fetch, so their status is Available all the same. The oversized value alone fills the whole
    // size limit, so the key and punctuation around it push the document over.
    const std::vector<Case> cases = {
        {"usable file",
         kGoodDocument,
         true,
         RemoteDependencyStatus::Available,
         {"RemoteConfig configured and ready!", "Fetching data...",
          "Remote configuration values:", " GameBase.FirstOpenCountLevelWinTurnOnAds 3",
          "GameBase.CountLevelWinShowAds 4", "GameBase.InterstitialTimeLevelCompleted 45",
          "GameBase.UsingOnlyAdmob False", "GameBase.MinLevelToCleanBody 12",
          "GameBase.UsingSimpleThemeType3 True", "Remote configuration values applied.", fetched}},
        {"missing file",
         "-",
         true,
         RemoteDependencyStatus::UnavailableMissing,
         {"Could not resolve all remote configuration dependencies: UnavailableMissing"}},
        {"broken file",
         "{\"COUNT_LEVEL_WIN_SHOW_ADS\": ",
         true,
         RemoteDependencyStatus::Available,
         {"RemoteConfig configured and ready!", "Fetching data...",
          "Remote configuration fetch failed: the document is not JSON", "Fetching data did not completed!"}},
        {"no source",
         "",
         false,
         RemoteDependencyStatus::Available,
         {"RemoteConfig configured and ready!", "Fetching data...", "Fetch encountered an error.",
          "Remote configuration fetch failed: no remote configuration source",
          "Fetching data did not completed!"}},
        {"oversized file",
         "{\"MIN_LEVEL_TO_CLEAN_BODY\": \"" + std::string(RemoteConfig::kMaxDocumentBytes, '7') + "\"}",
         true,
         RemoteDependencyStatus::Available,
         {"RemoteConfig configured and ready!", "Fetching data...",
          "Remote configuration fetch failed: the document is larger than 1048576 bytes",
          "Fetching data did not completed!"}},
        {"server not listening",
         "refused",
         true,
         RemoteDependencyStatus::Available,
         {"RemoteConfig configured and ready!", "Fetching data...",
          "Remote configuration fetch failed: request failed: Couldn't connect to server",
          "Fetching data did not completed!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        // After Fresh(), which would clear the override again.
        eng::Clock::SetOverride({2027, 3, 1, 10, 0, 0});
        // Stays empty for the case without a source.
        std::optional<std::string> source;
        if (c.document == "refused")
            source = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/values.json";
        else if (c.useSource)
            source = c.document == "-" ? (dir_ / "absent.json").string()
                                       : WriteDocument("values.json", c.document);
        StartBare(source);
        // No frame has run yet, so this is the component's initial status.
        EXPECT_EQ(manager_->dependencyStatus, RemoteDependencyStatus::UnavailableOther)
            << "before the check answers";
        ASSERT_TRUE(TickUntil(StartUpOver));
        Tick(5);  // the activation's line comes a frame later
        EXPECT_EQ(manager_->dependencyStatus, c.status);

        std::vector<std::string> lines = LogTexts();
        // Drops lines that begin with the prefix, and not those that merely contain it, because
        // rfind() from position 0 can match only there.
        std::erase_if(lines, [](const std::string& l) { return l.rfind("Analytics: ", 0) == 0; });
        // Compares the whole list, so an extra, missing or reordered line fails as well.
        EXPECT_EQ(lines, c.lines);

        // The login event goes out exactly when the dependencies are there (on a desktop too);
        // a failed fetch or a missing source writes nothing to the store.
        const bool available = c.status == RemoteDependencyStatus::Available;
        const std::vector<AnalyticsEvent> login = {{AnalyticsManager::kEventLogin, {}}};
        EXPECT_EQ(AnalyticsService::Recorded(), available ? login : std::vector<AnalyticsEvent>{});
        if (c.lines.back() != fetched) {
            EXPECT_TRUE(eng::Prefs::All().empty());
        }
        // Destroyed here so that the next case's Fresh() does not clear the caches and the store
        // under a live world.
        world_.reset();
    }
}

TEST_F(RemoteConfigTest, EachValueIsTakenOrRefusedAndARefusalStopsAtItsKey) {
    // Keys in the order they are read, with the value the store holds before and the remote one.
    const std::vector<std::string> order = {"FIRST_OPEN_COUNT_LEVEL_WIN_TURN_ON_ADS",
                                            "COUNT_LEVEL_WIN_SHOW_ADS",
                                            "INTERSTITIAL_TIME_LEVEL_COMPLETED",
                                            "USING_ONLY_ADMOB",
                                            "MIN_LEVEL_TO_CLEAN_BODY",
                                            "USING_SIMPLE_THEME_TYPE_3"};
    // Reads the store through the game's own accessors, with flags turned into 1 or 0 to compare
    // them as ints. The last return stands for the one key left, so a key added to `order` needs a
    // branch of its own.
    auto stored = [](const std::string& key) {
        if (key == "FIRST_OPEN_COUNT_LEVEL_WIN_TURN_ON_ADS")
            return GameBase::FirstOpenCountLevelWinTurnOnAds();
        if (key == "COUNT_LEVEL_WIN_SHOW_ADS") return GameBase::CountLevelWinShowAds();
        if (key == "INTERSTITIAL_TIME_LEVEL_COMPLETED") return GameBase::InterstitialTimeLevelCompleted();
        if (key == "USING_ONLY_ADMOB") return GameBase::UsingOnlyAdmob() ? 1 : 0;
        if (key == "MIN_LEVEL_TO_CLEAN_BODY") return GameBase::MinLevelToCleanBody();
        return GameBase::UsingSimpleThemeType3() ? 1 : 0;
    };
    // Each value differs from the remote one, so a key shows whether it was written.
    // USING_ONLY_ADMOB is left out because its starting value comes from the case; at() would
    // throw for it.
    const std::map<std::string, int> before = {
        {order[0], 5}, {order[1], 6}, {order[2], 7}, {order[4], 8}, {order[5], 0}};
    const std::map<std::string, int> remote = {{order[0], 3}, {order[1], 4},  {order[2], 45},
                                               {order[3], 1}, {order[4], 12}, {order[5], 1}};
    struct Case {
        const char* key;
        nlohmann::json value;
        int admobBefore;
        std::optional<int> taken;  // the stored result; nullopt: refused
        const char* shown;         // how the refused value appears in the error line
    };
    // "2" for a flag is taken and stored as 0, not refused. A JSON true reads as the text "true",
    // which is no integer; 99999999999 exceeds the 32-bit maximum of 2147483647; -5 is an integer
    // but fails the range check, hence its different message.
    const std::vector<Case> cases = {
        {"INTERSTITIAL_TIME_LEVEL_COMPLETED", "45", 0, 45, ""},
        {"INTERSTITIAL_TIME_LEVEL_COMPLETED", 45, 0, 45, ""},  // a JSON number reads as its text
        {"USING_ONLY_ADMOB", "2", 1, 0, ""},
        {"USING_ONLY_ADMOB", "1", 0, 1, ""},
        {"COUNT_LEVEL_WIN_SHOW_ADS", "abc", 0, std::nullopt, "'abc' is not a decimal 32-bit integer"},
        {"COUNT_LEVEL_WIN_SHOW_ADS", "", 0, std::nullopt, "'' is not a decimal 32-bit integer"},
        {"MIN_LEVEL_TO_CLEAN_BODY", "99999999999", 0, std::nullopt,
         "'99999999999' is not a decimal 32-bit integer"},
        {"INTERSTITIAL_TIME_LEVEL_COMPLETED", "-5", 0, std::nullopt, "'-5' is outside 0..86400"},
        {"FIRST_OPEN_COUNT_LEVEL_WIN_TURN_ON_ADS", "4.5", 0, std::nullopt,
         "'4.5' is not a decimal 32-bit integer"},
        {"USING_SIMPLE_THEME_TYPE_3", true, 0, std::nullopt, "'true' is not a decimal 32-bit integer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value.dump());
        Fresh();
        GameBase::SetFirstOpenCountLevelWinTurnOnAds(before.at(order[0]));
        GameBase::SetCountLevelWinShowAds(before.at(order[1]));
        GameBase::SetInterstitialTimeLevelCompleted(before.at(order[2]));
        GameBase::SetUsingOnlyAdmob(c.admobBefore == 1);
        GameBase::SetMinLevelToCleanBody(before.at(order[4]));
        GameBase::SetUsingSimpleThemeType3(false);
        nlohmann::json doc;
        // A complete, usable document comes first; then the case's value replaces its key, keeping
        // its own JSON type, so one key at most can be refused.
        for (const auto& [key, value] : remote)
            doc[key] = std::to_string(value);
        doc[c.key] = c.value;
        StartBare(WriteDocument("values.json", doc.dump()));
        ASSERT_TRUE(TickUntil(StartUpOver));

        // The position of the case's key in reading order, which decides what a refusal leaves
        // untouched.
        const size_t refused = std::find(order.begin(), order.end(), c.key) - order.begin();
        for (size_t i = 0; i < order.size(); ++i) {
            const std::string& key = order[i];
            const int old = key == "USING_ONLY_ADMOB" ? c.admobBefore : before.at(key);
            // With COUNT_LEVEL_WIN_SHOW_ADS at "abc", `refused` is 1: key 0 is already stored and
            // becomes 3, key 1 keeps its 6, and the later keys keep 7, the flag's old value, 8 and
            // 0. A refusal therefore does not undo the keys before it. When the value is taken,
            // the other keys all hold their remote values.
            const int expected = c.taken       ? (key == c.key ? *c.taken : remote.at(key))
                                 : i < refused ? remote.at(key)
                                               : old;
            EXPECT_EQ(stored(key), expected) << key;
        }
        EXPECT_EQ(Logged("Remote configuration values applied."), c.taken.has_value());
        if (!c.taken) {
            // Ends with "; " to check that the reason is complete; what the log says after it is
            // left open.
            const std::string line = std::string("Remote value of ") + c.key + " " + c.shown + "; ";
            EXPECT_TRUE(Logged(line, eng::LogLevel::Error)) << line;
            EXPECT_FALSE(Logged("Remote configuration values:")) << "nothing more after the refusal";
        }
        world_.reset();
    }
}

TEST_F(RemoteConfigTest, RemoteValuesRetuneTheAdPacingAndTheNextLevelsArtSet) {
    // Set before the scene and the services exist. MIN_LEVEL_TO_CLEAN_BODY is left out on purpose,
    // for the default checked below.
    RemoteConfig::SetSourceOverride(WriteDocument(
        "values.json", R"({"FIRST_OPEN_COUNT_LEVEL_WIN_TURN_ON_ADS": "1", "COUNT_LEVEL_WIN_SHOW_ADS": "1",
                           "INTERSTITIAL_TIME_LEVEL_COMPLETED": "0", "USING_SIMPLE_THEME_TYPE_3": "1"})"));
    world_ = std::make_unique<eng::World>();
    ASSERT_TRUE(eng::SceneManager::LoadNow("GamePlay", eng::LoadSceneMode::Single));
    // The analytics object comes with the first scene of a start, as the splash brings it.
    ASSERT_TRUE(eng::Instantiate(eng::Resources::LoadTemplate("AnalyticsServices").get()));
    eng::GameObject* services = eng::Instantiate(eng::Resources::LoadTemplate("AdServices").get());
    AdManager* ads = services->GetComponent<AdManager>();
    // One frame is enough to prepare the first level, still from the second art set.
    Tick(1);
    ASSERT_TRUE(LevelManager::Instance && LevelManager::Instance->currentLevel);
    EXPECT_EQ(LevelManager::Instance->currentLevel->gameObject()->name(), "Level_OP2_1(Clone)")
        << "the first level is prepared before any fetch";
    ASSERT_TRUE(TickUntil(StartUpOver));
    ASSERT_TRUE(Logged("Remote configuration values applied."));
    EXPECT_EQ(GameBase::MinLevelToCleanBody(), 10) << "a key the source lacks takes its default";
    Tick(60);  // the ad SDK's start and first loads
    ASSERT_TRUE(ads->adMediation->IsInterReady());

    // On level 1, after one end-game popup and no waiting time, the interstitial shows.
    ads->waitingLevelCounToShowInterstitial = 1;
    int handled = 0;
    ads->adsInterCallback.Add(&handled, "Test::Continue", [&] { ++handled; });
    ads->ShowInter();
    const ShowingAd* showing = AdSdk::Showing();
    ASSERT_TRUE(showing && showing->format == AdFormat::Interstitial);
    EXPECT_FALSE(Logged("Interstitial will not be shown"));
    AdSdk::FinishShowing();
    // The continuation may come up to two frames after the ad closes, but exactly once.
    Tick(2);
    EXPECT_EQ(handled, 1);

    // The next level comes from the third art set.
    GameManager::Instance->PrepareGame();
    Tick(3);
    EXPECT_EQ(LevelManager::Instance->currentLevel->gameObject()->name(), "Level_OP3_1(Clone)");
}

TEST_F(RemoteConfigTest, ASlowServerNeverHoldsTheFirstFramesUp) {
    // This document holds its values inside "entries", unlike the flat files above, so the test
    // also covers that form. If an assertion ends the test early, the destructor still releases
    // the answer.
    HeldServer server(R"({"entries": {"COUNT_LEVEL_WIN_SHOW_ADS": "5"}, "state": "UPDATE"})");
    RemoteConfig::SetSourceOverride(server.url());
    world_ = std::make_unique<eng::World>();
    ASSERT_TRUE(eng::SceneManager::LoadNow("GamePlay", eng::LoadSceneMode::Single));
    // The analytics object comes with the first scene of a start, as the splash brings it.
    ASSERT_TRUE(eng::Instantiate(eng::Resources::LoadTemplate("AnalyticsServices").get()));
    // Makes sure the request has reached the server, so that the frames below run during a fetch
    // and not before one.
    ASSERT_TRUE(TickUntil([&] { return server.asked(); }));
    Tick(120);  // two seconds of play while the server sits on its answer
    EXPECT_EQ(GameManager::Instance->currentGameState, GameState::PREPARE);
    EXPECT_TRUE(LevelManager::Instance->currentLevel) << "the level is ready without the remote values";
    // Shows that the two seconds really passed with the fetch still open.
    EXPECT_EQ(RemoteConfig::LastFetchStatus(), RemoteFetchStatus::Pending);
    EXPECT_TRUE(Logged("Fetching data..."));
    EXPECT_FALSE(StartUpOver());

    // From here the start-up must finish as with a quick server, and the value must reach both the
    // log and the store.
    server.Release();
    ASSERT_TRUE(TickUntil(StartUpOver));
    EXPECT_TRUE(Logged("GameBase.CountLevelWinShowAds 5"));
    EXPECT_EQ(GameBase::CountLevelWinShowAds(), 5);
}

TEST_F(RemoteConfigTest, TheRunnersRemoteConfigOptionNamesTheSource) {
    const std::string file = WriteDocument("values.json", kGoodDocument);
    // A separate process with its own store and log, so the override and the capture used above
    // play no part; whatever is checked comes from the dump. The quotes keep the path one shell
    // argument.
    const auto run =
        testsupport::RunHeadless(dir_ / "run", "wait 20\ndump\n", "--remote-config '" + file + "'");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    // The script has one dump command. Asserted, because the next line takes the first element.
    ASSERT_EQ(run.dumps.size(), 1u);
    const auto& dump = run.dumps[0];
    EXPECT_EQ(dump["prefs"]["INTERSTITIAL_TIME_LEVEL_COMPLETED"], 45);
    EXPECT_EQ(dump["prefs"]["USING_SIMPLE_THEME_TYPE_3"], 1);
    EXPECT_EQ(dump["prefs"]["OLADB"], 0);
    EXPECT_EQ(dump["remoteConfig"]["source"], file);
    EXPECT_EQ(dump["remoteConfig"]["lastFetchStatus"], "Success");
    const auto lines = testsupport::LogTexts(dump);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "GameBase.InterstitialTimeLevelCompleted 45"),
              lines.end());
}

}  // namespace
