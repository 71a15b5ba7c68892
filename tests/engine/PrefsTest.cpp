/*
 * Exercises the integer key-value store kept in an SQLite file: what reads return, when writes
 * reach the disk, and what happens when the file is damaged, locked or cannot be created. A
 * typical test prepares or spoils the file, opens the store, uses it, closes it and opens it
 * again, because only a reopen shows what was really saved. Separate SQLite connections look at
 * the file from outside and so tell committed values from those still in memory. The store is one
 * static object for the process, so the fixture closes and empties it around each test.
 */
#include "engine/prefs/Prefs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace fs = std::filesystem;
using eng::Prefs;

namespace {

// Each test gets a fresh folder and a store that starts closed and empty.
class PrefsTest : public ::testing::Test {
protected:
    // The folder name is unique per process and per test, and the folder is only removed here, not
    // created: tests that place a file first must create it themselves. Close comes before
    // DeleteAll so that the deletion reaches only the store in memory and not a file left open
    // earlier. The log is cleared last, so lines from this cleanup are not counted.
    void SetUp() override {
        static int counter = 0;
        dir_ = fs::temp_directory_path() /
               ("pinheist-prefs-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(dir_);
        Prefs::Close();
        Prefs::DeleteAll();
        eng::Log::ClearCapture();
    }
    void TearDown() override {
        // Closing first lets go of the database file before its folder is deleted. The error code
        // version of remove_all keeps a failed cleanup from throwing.
        Prefs::Close();
        Prefs::DeleteAll();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    std::string Dir() const { return dir_.string(); }
    std::string DbPath() const { return (dir_ / "prefs.sqlite3").string(); }

    // Runs SQL on the file through a connection of its own, as another process would.
    static void Sql(const std::string& path, const std::string& sql) {
        sqlite3* db = nullptr;
        // Opening creates the file if there is none, which is how tests build their own databases,
        // but it does not create the folder. A failed assertion here leaves only this helper; the
        // calling test goes on.
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        char* err = nullptr;
        int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
        // The message is copied before SQLite's buffer is freed, and the connection is closed
        // before the assertion, which returns at once on failure.
        std::string msg = err ? err : "";
        sqlite3_free(err);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK) << msg;
    }

    // The committed value of `key` as another connection sees it; nullopt when there is no row.
    static std::optional<long long> Committed(const std::string& path, const std::string& key) {
        sqlite3* db = nullptr;
        std::optional<long long> out;
        // Read-only mode does not create an absent file, so looking at the store never changes it.
        // A failed open or a table that cannot be queried also ends in nullopt.
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &st, nullptr) ==
                SQLITE_OK) {
                // The length is passed explicitly so that a key with an embedded NUL is bound
                // whole.
                sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
                // Read as 64 bits so that values outside the int range, such as 5000000000, come
                // back unclipped.
                if (sqlite3_step(st) == SQLITE_ROW) out = sqlite3_column_int64(st, 0);
            }
            // Must come before the close, which refuses while a statement is still open.
            // Finalizing a null statement, after a failed prepare, does nothing.
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return out;
    }

    // Compares only the start of the name, as what follows differs from file to file. The order is
    // whatever the directory gives, and the folder must exist or the iterator throws.
    std::vector<fs::path> AsideFiles() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir_)) {
            std::string name = e.path().filename().string();
            if (name.rfind("prefs.sqlite3.damaged-", 0) == 0) out.push_back(e.path());
        }
        return out;
    }

    static void WriteBytes(const std::string& path, const std::string& bytes) {
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        f << bytes;
    }

    fs::path dir_;
};

TEST_F(PrefsTest, ReadingWithDefaultDoesNotCreateTheKey) {
    ASSERT_TRUE(Prefs::Open(Dir()));
    EXPECT_EQ(Prefs::GetInt("LEVEL", 1), 1);
    EXPECT_EQ(Prefs::GetInt("LEVEL"), 0);
    EXPECT_FALSE(Prefs::HasKey("LEVEL"));
    EXPECT_TRUE(Prefs::All().empty());
    Prefs::Close();

    EXPECT_FALSE(Committed(DbPath(), "LEVEL").has_value());
    ASSERT_TRUE(Prefs::Open(Dir()));
    EXPECT_FALSE(Prefs::HasKey("LEVEL"));
    // A different default from the first read, so a stored 1 would be noticed.
    EXPECT_EQ(Prefs::GetInt("LEVEL", 7), 7);
}

TEST_F(PrefsTest, FlushedWritesAndDeletesSurviveReopen) {
    ASSERT_TRUE(Prefs::Open(Dir()));
    Prefs::SetInt("COINS", 250);
    Prefs::SetInt("LEVEL", 12);
    Prefs::SetInt("SKIN", 3);
    EXPECT_EQ(Prefs::GetInt("COINS"), 250);  // reads see writes before any flush
    Prefs::Flush();
    // Checked through a second connection while the store is still open: Flush alone must commit,
    // without help from Close.
    EXPECT_EQ(Committed(DbPath(), "COINS"), 250);

    Prefs::DeleteKey("SKIN");
    Prefs::SetInt("LEVEL", 13);
    Prefs::Close();  // flushes
    ASSERT_TRUE(Prefs::Open(Dir()));
    // All returns its entries sorted by key, so the expected lists are written in that order.
    std::vector<std::pair<std::string, int>> expected = {{"COINS", 250}, {"LEVEL", 13}};
    EXPECT_EQ(Prefs::All(), expected);

    // DeleteAll followed by a write in the same flush keeps only the write.
    Prefs::DeleteAll();
    Prefs::SetInt("FRESH", 1);
    Prefs::Flush();
    Prefs::Close();
    ASSERT_TRUE(Prefs::Open(Dir()));
    expected = {{"FRESH", 1}};
    EXPECT_EQ(Prefs::All(), expected);
}

TEST_F(PrefsTest, CrashBeforeFlushKeepsTheLastFlushedValue) {
    ASSERT_TRUE(Prefs::Open(Dir()));
    Prefs::SetInt("COINS", 10);
    Prefs::Flush();
    Prefs::SetInt("COINS", 20);

    // The file as a crash right now would leave it.
    const fs::path crashDir = dir_ / "crash";
    fs::create_directories(crashDir);
    // Only the main file is copied, so a flushed value has to be in it already and not in a
    // journal beside it.
    fs::copy_file(DbPath(), crashDir / "prefs.sqlite3");
    EXPECT_EQ(Committed(DbPath(), "COINS"), 10);

    Prefs::Close();
    ASSERT_TRUE(Prefs::Open(crashDir.string()));
    EXPECT_EQ(Prefs::GetInt("COINS"), 10);
    // Opens another folder without closing the current one; the values must now come from the new
    // file. It holds 20 because the Close above flushed the pending change.
    ASSERT_TRUE(Prefs::Open(Dir()));
    EXPECT_EQ(Prefs::GetInt("COINS"), 20);
}

TEST_F(PrefsTest, DamagedFileIsMovedAsideAndAFreshStoreStarts) {
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> damage;
    };
    // The cases fail at different depths. The first two are not databases at all: "SQLite format
    // 3" is 15 bytes of a 100-byte header. The next two are sound databases with the wrong tables.
    // The last has a good header and schema, so its damage shows only when the rows are read.
    const std::vector<Case> cases = {
        {"garbage bytes",
         [](const std::string& p) { WriteBytes(p, std::string(4096, '\x5a') + "not sqlite"); }},
        {"truncated header", [](const std::string& p) { WriteBytes(p, "SQLite format 3"); }},
        {"foreign schema",
         [](const std::string& p) { Sql(p, "CREATE TABLE scores (name TEXT, points REAL)"); }},
        {"wrong prefs columns",
         [](const std::string& p) { Sql(p, "CREATE TABLE prefs (k TEXT, v INTEGER)"); }},
        {"corrupt page",
         [](const std::string& p) {
             // 2000 rows are enough to spread the table over several pages, so the second page
             // belongs to the stored data.
             Sql(p,
                 "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                 "INSERT INTO prefs SELECT 'key-' || i, i FROM n;");
             // Opened for reading and writing, which keeps the existing content; output mode alone
             // would empty the file. With pages of 4096 bytes, the 2000 overwritten bytes run from
             // 4112 to 6111, all within the second page, and the first page with the schema stays
             // intact.
             std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(4096 + 16);  // inside the second page, past its header's first bytes
             f << std::string(2000, '\xff');
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Closes the store of the previous case before its folder is removed, so that no late
        // flush writes into the new one.
        Prefs::Close();
        eng::Log::ClearCapture();
        std::error_code ec;
        fs::remove_all(dir_, ec);
        fs::create_directories(dir_);
        c.damage(DbPath());
        // Read before Open, which moves the file away and puts a new one under the same name.
        const std::string before = [&] {
            std::ifstream f(DbPath(), std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(f), {});
        }();

        ASSERT_TRUE(Prefs::Open(Dir()));
        auto aside = AsideFiles();
        ASSERT_EQ(aside.size(), 1u);
        std::ifstream f(aside[0], std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), before)
            << "aside file keeps the old bytes";
        bool logged = false;
        for (const auto& line : eng::Log::Captured())
            logged |= line.level == eng::LogLevel::Error && line.text.find(DbPath()) != std::string::npos &&
                      line.text.find(aside[0].filename().string()) != std::string::npos;
        EXPECT_TRUE(logged) << "an error line names the damaged file and where it went";

        EXPECT_TRUE(Prefs::All().empty());
        Prefs::SetInt("AFTER", 5);
        Prefs::Close();
        ASSERT_TRUE(Prefs::Open(Dir()));
        EXPECT_EQ(Prefs::GetInt("AFTER"), 5);
        // Still one: the fresh store must not be taken for damaged at the next start.
        EXPECT_EQ(AsideFiles().size(), 1u);
    }
}

// Files the store fuzzer found: each reads fine, but a write is refused or damages it (damage
// where the write lands, a header that marks the file read-only), or repairing it in place left a
// schema the next start cannot read. A write must keep every entry, old and new, across a restart.
TEST_F(PrefsTest, FilesThatCannotBeWrittenAsTheyAreKeepEveryEntry) {
    for (const char* name : {"damaged-when-written", "read-only-header",
                             "text-value-column-with-a-stray-index", "text-value-column-odd-key"}) {
        SCOPED_TRACE(name);
        std::error_code ec;
        fs::remove_all(dir_, ec);
        fs::create_directories(dir_);
        // Works on a copy, since the store changes the file it opens.
        fs::copy_file(fs::path(PINHEIST_TEST_DATA) / ".." / ".." / "fuzz" / "regressions" / "prefs" /
                          (std::string(name) + ".sqlite3"),
                      DbPath());
        ASSERT_TRUE(eng::Prefs::Open(Dir()));
        // Taken before the write as the list to compare with after the restart. The assertion
        // below it guards against an empty list, which would make that comparison pass without
        // checking anything.
        const auto before = eng::Prefs::All();
        ASSERT_FALSE(before.empty());
        eng::Prefs::SetInt("TTCS", 5);
        eng::Prefs::Flush();
        EXPECT_FALSE(eng::Prefs::SaveFailing()) << eng::Prefs::SaveProblem();
        eng::Prefs::Close();
        // At least one rather than exactly one: these files may be set aside at more than one
        // point.
        EXPECT_GE(AsideFiles().size(), 1u);

        ASSERT_TRUE(eng::Prefs::Open(Dir()));
        EXPECT_EQ(eng::Prefs::GetInt("TTCS", -1), 5);
        for (const auto& [key, value] : before) {
            // The key written above may also be in the sample file, where its old value is rightly
            // gone.
            if (key != "TTCS") {
                EXPECT_EQ(eng::Prefs::GetInt(key, -1), value) << key;
            }
        }
        eng::Prefs::Close();
    }
}

TEST_F(PrefsTest, RepeatedDamageNeverOverwritesAnEarlierAsideFile) {
    fs::create_directories(dir_);
    WriteBytes(DbPath(), std::string(2048, 'A'));
    ASSERT_TRUE(Prefs::Open(Dir()));
    Prefs::Close();
    WriteBytes(DbPath(), std::string(2048, 'B'));
    // A name built only from the time in seconds would repeat here, and the second file would
    // replace the first.
    ASSERT_TRUE(Prefs::Open(Dir()));  // most likely within the same second as the first

    auto aside = AsideFiles();
    ASSERT_EQ(aside.size(), 2u);
    std::vector<char> firsts;
    for (const auto& p : aside) {
        std::ifstream f(p, std::ios::binary);
        // The first byte tells the two files apart. The list is sorted afterwards because
        // directory order is not defined.
        firsts.push_back(static_cast<char>(f.get()));
    }
    std::sort(firsts.begin(), firsts.end());
    EXPECT_EQ(firsts, (std::vector<char>{'A', 'B'}));
}

// Rows that are not 32-bit integers are damage: the file is copied aside first, whole numbers
// stored as text or reals are recovered, the rest is dropped from the live file only, and
// out-of-range integers are clamped.
TEST_F(PrefsTest, DamagedRowsAreRecoveredAfterACopyIsKeptAside) {
    fs::create_directories(dir_);
    // An INTEGER column converts what it can on insert: '99999999999' is stored as an integer,
    // while 'abc' stays text, 1.5 stays a real and the blob stays a blob. The column lacks NOT
    // NULL so that the NULL row can be inserted.
    Sql(DbPath(),
        "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value INTEGER);"
        "INSERT INTO prefs VALUES ('ok', 7), ('big', 5000000000), ('small', -5000000000),"
        " ('word', 'abc'), ('half', 1.5), ('blob', x'0102'), ('none', NULL), ('huge', '99999999999');");
    ASSERT_TRUE(Prefs::Open(Dir()));
    // A value means the key survives with it, nullopt that it is dropped. 5000000000 is above
    // 2147483647 and becomes INT_MAX; -5000000000 becomes INT_MIN in the same way.
    const std::vector<std::pair<const char*, std::optional<int>>> expected = {
        {"ok", 7},
        {"big", INT_MAX},
        {"small", INT_MIN},
        {"huge", INT_MAX},  // text a number column turned into an integer, then clamped
        {"word", std::nullopt},
        {"half", std::nullopt},
        {"blob", std::nullopt},
        {"none", std::nullopt},
    };
    for (const auto& [key, value] : expected) {
        EXPECT_EQ(Prefs::HasKey(key), value.has_value()) << key;
        if (value) {
            EXPECT_EQ(Prefs::GetInt(key), *value) << key;
        }
        // Every key but the healthy one must be named in the log, in quotes, whether it was
        // clamped or dropped.
        if (std::string(key) != "ok") {
            EXPECT_TRUE(eng::Log::Contains(std::string("'") + key + "'")) << key;
        }
    }
    const auto aside = AsideFiles();
    ASSERT_EQ(aside.size(), 1u) << "a copy is kept before anything is repaired";
    EXPECT_EQ(Committed(aside[0].string(), "big"), 5000000000LL);  // the copy holds the rows as they were
    EXPECT_TRUE(fs::exists(DbPath())) << "the store itself stays";

    Prefs::Close();  // repairs are written back
    EXPECT_EQ(Committed(DbPath(), "big"), INT_MAX);
    EXPECT_EQ(Committed(DbPath(), "ok"), 7);
    EXPECT_FALSE(Committed(DbPath(), "word"));
    // The repairs were saved by Close, so this start finds only valid rows and makes no second
    // copy.
    ASSERT_TRUE(Prefs::Open(Dir()));
    EXPECT_EQ(AsideFiles().size(), 1u) << "a repaired store is not damaged again";
}

// A value column declared TEXT turns every number into text: such a table is rebuilt with an
// INTEGER column, keeping every value (coins did reset on every run before).
TEST_F(PrefsTest, ATableWithATextValueColumnIsRebuiltKeepingItsValues) {
    fs::create_directories(dir_);
    // The TEXT column stores the number 350 as the text '350', so rows look wrong although nothing
    // was lost.
    Sql(DbPath(),
        "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);"
        "INSERT INTO prefs VALUES ('TTCS', 350), ('CULEVL', 4);");
    ASSERT_TRUE(Prefs::Open(Dir()));
    EXPECT_EQ(Prefs::GetInt("TTCS"), 350);
    EXPECT_EQ(Prefs::GetInt("CULEVL"), 4);
    EXPECT_EQ(AsideFiles().size(), 1u);
    Prefs::SetInt("TTCS", 400);
    Prefs::Close();

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(DbPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    // Asks SQLite for the stored type, because reading the value as an integer would convert text
    // silently and hide a column that was not rebuilt.
    ASSERT_EQ(
        sqlite3_prepare_v2(db, "SELECT typeof(value), value FROM prefs WHERE key = 'TTCS'", -1, &st, nullptr),
        SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "integer");
    EXPECT_EQ(sqlite3_column_int(st, 1), 400);
    sqlite3_finalize(st);
    sqlite3_close(db);

    ASSERT_TRUE(Prefs::Open(Dir()));
    EXPECT_EQ(Prefs::GetInt("TTCS"), 400);
    EXPECT_EQ(AsideFiles().size(), 1u);
}

// Another process holding the write lock: a flush gives up at once instead of waiting, keeps the
// change, says so once, and a retry writes it when the lock is gone.
TEST_F(PrefsTest, ALockedStoreKeepsChangesAndRetriesWithoutWaiting) {
    ASSERT_TRUE(Prefs::Open(Dir()));
    Prefs::SetInt("TTCS", 10);
    Prefs::Flush();

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(DbPath().c_str(), &other), SQLITE_OK);
    // Takes the write lock at once, without writing anything. Other connections can still read,
    // which the check of the committed value below depends on.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    eng::Log::ClearCapture();
    const auto start = std::chrono::steady_clock::now();
    // Ten rounds, each with a flush and a retry against the held lock. All of them together must
    // stay under 200 ms, so even a short wait per attempt would break the limit.
    for (int coins = 11; coins <= 20; ++coins) {
        Prefs::SetInt("TTCS", coins);
        Prefs::Flush();
        Prefs::RetryPending();
    }
    const auto spent = std::chrono::steady_clock::now() - start;
    EXPECT_LT(spent, std::chrono::milliseconds(200)) << "flushes must not wait for the lock";
    EXPECT_TRUE(Prefs::SaveFailing());
    EXPECT_FALSE(Prefs::SaveProblem().empty());
    EXPECT_TRUE(Prefs::HasPending());
    // Memory and file differ on purpose here: the game reads 20 while the file still holds 10.
    EXPECT_EQ(Prefs::GetInt("TTCS"), 20);
    EXPECT_EQ(Committed(DbPath(), "TTCS"), 10) << "the stored value stays intact";
    int lines = 0;
    for (const auto& l : eng::Log::Captured())
        lines += l.level == eng::LogLevel::Error;
    EXPECT_EQ(lines, 1) << "one error line for the run of failures";

    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    // No new SetInt is made: the retry must write the change kept from the failed flushes and
    // clear the failure state.
    Prefs::RetryPending();
    EXPECT_FALSE(Prefs::SaveFailing());
    EXPECT_FALSE(Prefs::HasPending());
    EXPECT_EQ(Committed(DbPath(), "TTCS"), 20);
}

TEST_F(PrefsTest, ArbitraryKeysAndInt32ExtremesRoundTrip) {
    // Several keys contain quotes, SQL text or parameter marks and come through only if keys are
    // bound rather than pasted into statements. The key with the NUL gives its length, 10, because
    // a plain literal would end after "nul".
    const std::vector<std::pair<std::string, int>> entries = {
        {"", 1},
        {"'; DROP TABLE prefs; --", INT_MIN},
        {"Robert\"); DELETE FROM prefs WHERE (\"1\"=\"1", INT_MAX},
        {"it's", -1},
        {"100%_like?", 0},
        {"?1", 42},
        {"line\nbreak\ttab", 9},
        {std::string("nul\0inside", 10), 10},
        {"\xd0\xba\xd0\xbb\xd1\x8e\xd1\x87", 11},
        {std::string(5000, 'k'), 12},
    };
    ASSERT_TRUE(Prefs::Open(Dir()));
    for (const auto& [k, v] : entries)
        Prefs::SetInt(k, v);
    Prefs::Close();

    ASSERT_TRUE(Prefs::Open(Dir()));
    auto sorted = entries;
    // Strings compare byte by byte as unsigned values, so this also fixes the order All must use
    // for keys outside ASCII.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(Prefs::All(), sorted);
    EXPECT_FALSE(Prefs::HasKey("nul")) << "a key is not cut at an embedded NUL";
}

TEST_F(PrefsTest, WorksInMemoryWhenNotOpenOrWhenTheFolderIsUnusable) {
    // Nothing has been opened, so this flush has no file to write to and must simply keep the
    // value.
    Prefs::SetInt("A", 1);
    Prefs::Flush();
    EXPECT_EQ(Prefs::GetInt("A"), 1);
    EXPECT_FALSE(Prefs::IsOpen());

    fs::create_directories(dir_);
    // A plain file sits where a folder is needed, so "file/sub" cannot be created. Unlike removed
    // permissions, this also stops a test run as root.
    WriteBytes((dir_ / "file").string(), "x");
    EXPECT_FALSE(Prefs::SaveFailing()) << "never opened: memory on purpose";
    EXPECT_FALSE(Prefs::Open((dir_ / "file" / "sub").string()));
    EXPECT_TRUE(eng::Log::Contains("file"));
    EXPECT_FALSE(Prefs::IsOpen());
    EXPECT_TRUE(Prefs::SaveFailing()) << "the player must learn that progress is not saved";
    Prefs::SetInt("B", 2);
    EXPECT_EQ(Prefs::GetInt("B"), 2);
    Prefs::Close();
    // Closing ends the failed attempt, and the store counts as memory-only by choice again.
    EXPECT_FALSE(Prefs::SaveFailing());
}

TEST(PrefsDefaultDataDir, FollowsXdgThenHomeThenTemp) {
    struct Env {
        const char* xdg;
        const char* home;
        std::string expected;
    };
    const std::string tempDir = (fs::temp_directory_path() / "pinheist").string();
    // An empty or relative XDG_DATA_HOME is treated like an unset one and HOME is used. A null
    // pointer means the variable is unset, and with neither available the temp folder is left.
    const std::vector<Env> cases = {
        {"/data/xdg", "/home/p", "/data/xdg/pinheist"},
        {nullptr, "/home/p", "/home/p/.local/share/pinheist"},
        {"", "/home/p", "/home/p/.local/share/pinheist"},
        {"relative/dir", "/home/p", "/home/p/.local/share/pinheist"},
        {nullptr, nullptr, tempDir},
    };
    // Returns a copy, because the pointer from getenv may become invalid once the variable is
    // changed.
    auto saved = [](const char* name) {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    auto set = [](const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    };
    const auto xdg = saved("XDG_DATA_HOME"), home = saved("HOME");
    for (const Env& c : cases) {
        set("XDG_DATA_HOME", c.xdg);
        set("HOME", c.home);
        // An expectation rather than an assertion: returning early would skip the two lines below
        // that restore the environment for later tests.
        EXPECT_EQ(Prefs::DefaultDataDir(), c.expected) << (c.xdg ? c.xdg : "(unset)");
    }
    set("XDG_DATA_HOME", xdg ? xdg->c_str() : nullptr);
    set("HOME", home ? home->c_str() : nullptr);
}

}  // namespace
