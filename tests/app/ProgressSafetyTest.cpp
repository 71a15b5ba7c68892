// Progress through the real game, headless: coin and level sums saturate at the 32-bit limit
// instead of wrapping, a broken level file does not leave an empty board, a locked store is
// reported once while play goes on, and a game killed at any moment of a chain of levels never
// loses what it had committed nor leaves a damaged store behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/HeadlessRun.h"

namespace fs = std::filesystem;

namespace {

fs::path TestDir() {
    return fs::temp_directory_path() / ("pinheist-progress-" + std::to_string(getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
}

// Wins level after level: End on the in-game bar, then Continue on the win screen.
std::string WinChain(int wins) {
    std::string s = "wait 3.5\nclick Canvas/PopupHome/BtnPlay\nwait 1\n";
    for (int i = 0; i < wins; ++i)
        s += "click Canvas/PopupInGame/BtnEndGame\n"
             "wait 3\n"
             "dump\n"
             "click Canvas/PopupEndGameWIN/Panel/BtnContinue\n"
             "wait 2\n"
             "dump\n";
    return s;
}

TEST(ProgressSafetyTest, CoinsAndLevelsSaturateAtTheLimit) {
    const fs::path dir = TestDir();
    const auto r =
        testsupport::RunHeadless(dir, "pref TTCS 2147483597\npref CULEVL 2147483647\n" + WinChain(1));
    fs::remove_all(dir);
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    ASSERT_EQ(r.dumps.size(), 2u);
    const auto &won = r.dumps[0], &next = r.dumps[1];
    EXPECT_EQ(won["endGame"]["type"], "WIN");
    EXPECT_EQ(won["prefs"]["TTCS"], 2147483647);  // the award stops at the limit
    EXPECT_EQ(next["prefs"]["CULEVL"], 2147483647);
    EXPECT_EQ(next["level"]["number"], 2147483647);
    EXPECT_EQ(next["state"], "PLAYING");
}

// A level file that does not load: the level number plays the next level of the art set instead,
// the cover lifts, and winning it moves on to the next number as usual.
TEST(ProgressSafetyTest, ABrokenLevelFilePlaysAnotherLevelInstead) {
    const fs::path dir = TestDir();
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy(PINHEIST_SOURCE_CONTENT, dir / "content", fs::copy_options::recursive);
    std::ofstream(dir / "content" / "templates" / "Level_OP2_1.json", std::ios::trunc)
        << R"({"name": "Level_OP2_1", )";
    const auto r =
        testsupport::RunHeadless(dir, WinChain(1), "--content '" + (dir / "content").string() + "'");
    fs::remove_all(dir);
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    ASSERT_EQ(r.dumps.size(), 2u);
    EXPECT_NE(r.errors.find("templates/Level_OP2_1.json: malformed JSON"), std::string::npos);
    EXPECT_NE(r.errors.find("LevelManager: level 1 plays Level_OP2_2 instead of the broken Level_OP2_1"),
              std::string::npos)
        << r.errors.substr(0, 2000);
    EXPECT_EQ(r.dumps[0]["endGame"]["type"], "WIN");
    EXPECT_EQ(r.dumps[1]["level"]["number"], 2);
    EXPECT_EQ(r.dumps[1]["state"], "PLAYING");
}

// Another app holding the store's write lock: the game plays on, shows the notice once, keeps
// the new coins in memory and leaves the stored ones intact.
TEST(ProgressSafetyTest, ALockedStoreShowsTheNoticeOnceAndPlayGoesOn) {
    const fs::path dir = TestDir();
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    const std::string file = (dir / "data" / "prefs.sqlite3").string();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other,
                           "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
                           "INSERT INTO prefs VALUES ('TTCS', 100); BEGIN IMMEDIATE",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // The first write of the run (the owned starter outfit) already fails: the notice shows on the
    // home screen, then a level is won and paid.
    const std::string watch = "wait 2.5\ndump\nwait 1\ndump\n";
    const auto r = testsupport::RunHeadless(dir, watch + WinChain(1), "", /*keepData=*/true);
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    ASSERT_EQ(r.dumps.size(), 4u);
    EXPECT_GT(r.dumps[2]["prefs"]["TTCS"].get<int>(), 100);  // paid, in memory
    EXPECT_EQ(r.dumps[3]["level"]["number"], 2) << "the next level is on";
    int notices = 0, toasts = 0;
    for (const auto& d : r.dumps) {
        for (const auto& t : testsupport::LogTexts(d))
            notices += t.rfind("Progress cannot be saved", 0) == 0;
        for (const auto& o : d["objects"])
            toasts += o["path"] == "Canvas/ToastSaveProblem";
    }
    EXPECT_EQ(notices, 1) << "told once";
    EXPECT_GE(toasts, 1) << "the notice is on screen";
    sqlite3* check = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &check, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(check, "SELECT value FROM prefs WHERE key = 'TTCS'", -1, &st, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 100) << "what was stored stays";
    sqlite3_finalize(st);
    sqlite3_close(check);
    fs::remove_all(dir);
}

// The committed progress of a store file, read the way a fresh start of the game reads it, and
// whether SQLite finds the file sound.
struct Stored {
    bool sound = false;
    std::map<std::string, long long> values;
};

Stored ReadStore(const fs::path& file) {
    Stored out;
    if (!fs::exists(file)) {  // killed before the game created it: nothing stored, nothing damaged
        out.sound = true;
        return out;
    }
    // Read-write, as the game's next start opens it: a journal left by the kill is rolled back.
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return out;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        out.sound = std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "ok";
    sqlite3_finalize(st);
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            out.values[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] =
                sqlite3_column_int64(st, 1);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

// Progress that must never go back: coins and level only grow along a chain of wins, and owned
// items and keys are never taken away.
bool IsProgressKey(const std::string& key) {
    return key == "TTCS" || key == "CULEVL" || key == "CLTKY" || key.rfind("OWNED_", 0) == 0 ||
           key.rfind("CLTKY_ILVL_", 0) == 0;
}

// Kills the game with SIGKILL at random moments of a chain of wins, 50 times over one store. The
// dumps written before each kill show what the game had done (and so must have committed); after
// every kill the file must hold at least that, and pass SQLite's integrity check.
TEST(ProgressSafetyTest, KilledAtRandomMomentsTheStoreNeverGoesBack) {
    const fs::path dir = TestDir();
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    const fs::path script = dir / "script.txt", dumps = dir / "dump.jsonl";
    std::mt19937 rng(20261226);
    // A kill comes a random time after a random number of dumps (0 to 5: up to a couple of levels
    // into the run), so it lands anywhere in a level however fast the machine is.
    std::uniform_int_distribution<int> dumpsBeforeKill(0, 5), extraMs(0, 60);
    std::map<std::string, long long> committed;  // the most progress seen in any dump so far
    int killedMidRun = 0;

    for (int run = 0; run < 50; ++run) {
        fs::remove(dumps);
        // Each run wins on from the level reached so far. Interstitials are paced out of the way,
        // and the start skips levels whose win brings up another screen first (the free outfit
        // after every sixth win, the rating prompt after levels 7, 17 ...), which a plain chain of
        // Continue taps cannot get past: moving the level forward never counts as going back.
        long long level = std::max(1LL, committed["CULEVL"]);
        auto blocked = [](long long l) { return l % 6 == 0 || l % 10 == 7; };
        while (blocked(level) || blocked(level + 1) || blocked(level + 2) || blocked(level + 3))
            ++level;
        std::ofstream(script) << "pref FIRST_OPEN_COUNT_LEVEL_WIN_TURN_ON_ADS 1000000\npref CULEVL " << level
                              << "\n"
                              << WinChain(4);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const std::string data = (dir / "data").string(), s = script.string(), d = dumps.string();
            freopen("/dev/null", "w", stderr);
            execl(PINHEIST_BINARY, PINHEIST_BINARY, "--headless", "--data", data.c_str(), "--script",
                  s.c_str(), "--dump", d.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        const int wantDumps = dumpsBeforeKill(rng);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        int status = 0;
        bool exited = false;
        while (std::chrono::steady_clock::now() < deadline) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                exited = true;
                break;
            }
            std::ifstream count(dumps);
            int lines = 0;
            for (std::string line; std::getline(count, line);)
                ++lines;
            if (lines >= wantDumps) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (!exited) {
            std::this_thread::sleep_for(std::chrono::milliseconds(extraMs(rng)));
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        if (WIFSIGNALED(status)) ++killedMidRun;

        // Every complete dump line was written after the state it shows had been reached.
        std::ifstream in(dumps);
        for (std::string line; std::getline(in, line);) {
            auto j = nlohmann::json::parse(line, nullptr, false);
            if (j.is_discarded() || !j.contains("prefs")) continue;  // cut off by the kill
            for (auto& [key, value] : j["prefs"].items())
                if (IsProgressKey(key)) committed[key] = std::max(committed[key], value.get<long long>());
        }
        const Stored stored = ReadStore(dir / "data" / "prefs.sqlite3");
        ASSERT_TRUE(stored.sound) << "run " << run << ": the store fails PRAGMA integrity_check";
        for (const auto& [key, value] : committed) {
            auto it = stored.values.find(key);
            ASSERT_TRUE(it != stored.values.end() && it->second >= value)
                << "run " << run << ": " << key << " went back from " << value << " to "
                << (it == stored.values.end() ? std::string("nothing") : std::to_string(it->second));
        }
    }
    EXPECT_GT(killedMidRun, 25) << "most runs must be cut off while playing";
    EXPECT_GT(committed["TTCS"], 0) << "levels must have been paid";
    EXPECT_GT(committed["CULEVL"], 2) << "the chain must have got somewhere";
    fs::remove_all(dir);
}

}  // namespace
