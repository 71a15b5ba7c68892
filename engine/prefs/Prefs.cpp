#include "engine/prefs/Prefs.h"

#include "engine/core/FilesAside.h"
#include "engine/prefs/SqliteQuery.h"

#include <sqlite3.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <system_error>

#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace eng {
namespace {

using sqlite::CloseDb;
using sqlite::ErrorText;
using sqlite::IsDamageCode;
using sqlite::Query;

constexpr const char* kFileName = "prefs.sqlite3";
constexpr const char* kCreateTable =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)";
// Opening happens once at start-up and may wait a moment for another process to let go of the
// file. Writes happen during play and never wait: a write that meets a lock fails at once, its
// changes stay pending and are retried later (RetryPending), so no frame stalls on the store.
constexpr int kOpenBusyTimeoutMs = 1000;
constexpr int kWriteBusyTimeoutMs = 0;

struct State {
    std::map<std::string, int> values;                  // the working copy
    std::map<std::string, std::optional<int>> pending;  // dirty keys; nullopt = delete
    bool clearAll = false;                              // DeleteAll() not flushed yet
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* removeAll = nullptr;
    std::string path;
    bool saveFailing = false;  // the last attempt to write (or to open the file) failed
    std::string saveProblem;   // why, for the log and the player's notice
    int saveFailures = 0;      // failed attempts since the store last wrote successfully
};

State& S() {
    static State s;
    return s;
}

// Keys are arbitrary bytes; keep log lines on one line and readable.
std::string Printable(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

enum class OpenResult { Ok, Damaged, Failed };

// What one attempt to open the file produced.
struct Opened {
    OpenResult result = OpenResult::Failed;
    std::string reason;
    sqlite3* db = nullptr;
    std::map<std::string, int> values;
    std::map<std::string, std::optional<int>> repairs;  // clamped rows, rewritten on the next flush
    std::vector<std::string> damage;  // what was wrong with rows or the table (empty: nothing)
    bool rebuildTable = false;        // the table's value column is not declared INTEGER
};

// Classifies a failed SQLite call: damage moves the file aside, anything else (permissions,
// locks, I/O) leaves it alone.
Opened Fail(Opened& o, int rc, const std::string& what) {
    o.result = IsDamageCode(rc) ? OpenResult::Damaged : OpenResult::Failed;
    o.reason = what + ": " + ErrorText(o.db);
    CloseDb(o.db);
    return std::move(o);
}

Opened Damaged(Opened& o, const std::string& reason) {
    o.result = OpenResult::Damaged;
    o.reason = reason;
    CloseDb(o.db);
    return std::move(o);
}

// Outcome of a check on an opened file: rc is the failing SQLite code (SQLITE_OK when the file
// itself was readable but its contents are wrong).
struct Check {
    bool ok = true;
    int rc = SQLITE_OK;
    std::string problem;
};

Check Problem(int rc, std::string problem) {
    return {false, rc, std::move(problem)};
}

// The table must be exactly prefs(key PRIMARY KEY, value). An empty database gets it created.
// A value column declared with another type than INTEGER (TEXT stores our numbers as text) sets
// `wrongValueType`: the rows are still read, and the table is rebuilt with the right type.
Check CheckSchema(sqlite3* db, bool& wrongValueType) {
    bool hasTable = false;
    int otherObjects = 0;
    {
        Query q(db, "SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
        if (!q.Prepared()) return Problem(q.Rc(), "reading the schema");
        while (q.Step() == SQLITE_ROW) {
            if (q.Text(0) == "table" && q.Text(1) == "prefs")
                hasTable = true;
            else
                ++otherObjects;
        }
        if (q.Rc() != SQLITE_DONE) return Problem(q.Rc(), "reading the schema");
    }
    if (!hasTable) {
        if (otherObjects > 0) return Problem(SQLITE_OK, "unexpected schema: no prefs table");
        int rc = sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return Problem(rc, "creating the prefs table");
        return {};
    }
    Query q(db, "PRAGMA table_info(prefs)");
    if (!q.Prepared()) return Problem(q.Rc(), "reading the schema");
    int columns = 0;
    bool keyOk = false, valueOk = false;
    while (q.Step() == SQLITE_ROW) {
        ++columns;
        std::string name = q.Text(1);
        int pk = sqlite3_column_int(q.Get(), 5);
        if (name == "key" && pk == 1) keyOk = true;
        if (name == "value" && pk == 0) {
            valueOk = true;
            std::string type = q.Text(2);
            for (char& c : type)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            wrongValueType = type != "INTEGER";
        }
    }
    if (q.Rc() != SQLITE_DONE) return Problem(q.Rc(), "reading the schema");
    if (columns != 2 || !keyOk || !valueOk) return Problem(SQLITE_OK, "unexpected schema of the prefs table");
    return {};
}

// A stored value that is not an integer: text or a real holding a whole number in the 32-bit
// range is read as that number; anything else cannot be recovered.
std::optional<int> Recover(sqlite3_stmt* stmt, int column) {
    const int type = sqlite3_column_type(stmt, column);
    if (type == SQLITE_FLOAT) {
        double d = sqlite3_column_double(stmt, column);
        if (std::isfinite(d) && std::floor(d) == d && d >= std::numeric_limits<int32_t>::min() &&
            d <= std::numeric_limits<int32_t>::max())
            return static_cast<int>(d);
        return std::nullopt;
    }
    if (type == SQLITE_TEXT) {
        const unsigned char* p = sqlite3_column_text(stmt, column);
        const int n = sqlite3_column_bytes(stmt, column);
        if (!p || n <= 0) return std::nullopt;
        const char* begin = reinterpret_cast<const char*>(p);
        int value = 0;
        auto [end, ec] = std::from_chars(begin, begin + n, value);
        if (ec == std::errc() && end == begin + n) return value;
    }
    return std::nullopt;
}

// Fills o.values; returns SQLITE_OK or the code that stopped the read. Rows that are not plain
// 32-bit integers are damage: recovered where they can be (o.repairs rewrites them as integers)
// and noted in o.damage; unrecoverable ones are dropped from the live file (o.repairs deletes
// them) once a copy of the file has been kept aside.
int LoadRows(Opened& o, const std::string& path) {
    Query q(o.db, "SELECT key, value FROM prefs");
    if (!q.Prepared()) return q.Rc();
    while (q.Step() == SQLITE_ROW) {
        if (sqlite3_column_type(q.Get(), 0) == SQLITE_NULL) {
            Log::Error("Prefs: skipping a row without a key in " + path);
            o.damage.push_back("a row without a key");
            continue;
        }
        std::string key = q.Text(0);
        int type = sqlite3_column_type(q.Get(), 1);
        if (type != SQLITE_INTEGER) {
            if (std::optional<int> v = Recover(q.Get(), 1)) {
                Log::Error("Prefs: value of key '" + Printable(key) + "' in " + path + " is stored as " +
                           (type == SQLITE_TEXT ? "text" : "a real number") + "; recovered " +
                           std::to_string(*v));
                o.values[key] = *v;
                o.repairs[key] = *v;
            } else {
                Log::Error(
                    "Prefs: value of key '" + Printable(key) + "' in " + path +
                    " is not an integer and cannot be recovered; dropped (the copy kept aside has it)");
                o.repairs[key] = std::nullopt;
            }
            o.damage.push_back("key '" + Printable(key) + "'");
            continue;
        }
        sqlite3_int64 v = sqlite3_column_int64(q.Get(), 1);
        constexpr sqlite3_int64 lo = std::numeric_limits<int32_t>::min();
        constexpr sqlite3_int64 hi = std::numeric_limits<int32_t>::max();
        if (v < lo || v > hi) {
            int clamped = static_cast<int>(v < lo ? lo : hi);
            Log::Error("Prefs: value " + std::to_string(v) + " of key '" + Printable(key) + "' in " + path +
                       " is out of the 32-bit range; clamped to " + std::to_string(clamped));
            o.values[key] = clamped;
            o.repairs[key] = clamped;
            continue;
        }
        o.values[key] = static_cast<int>(v);
    }
    return q.Rc() == SQLITE_DONE ? SQLITE_OK : q.Rc();
}

Opened TryOpen(const std::string& path) {
    Opened o;
    int rc = sqlite3_open_v2(path.c_str(), &o.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return Fail(o, rc, "opening");
    sqlite3_busy_timeout(o.db, kOpenBusyTimeoutMs);

    // quick_check is the first statement that reads the file, so it also reports "not a database".
    {
        Query q(o.db, "PRAGMA quick_check");
        if (!q.Prepared()) return Fail(o, q.Rc(), "integrity check");
        std::string first;
        int rows = 0;
        while (q.Step() == SQLITE_ROW) {
            if (rows++ == 0) first = q.Text(0);
        }
        if (q.Rc() != SQLITE_DONE) return Fail(o, q.Rc(), "integrity check");
        if (rows != 1 || first != "ok") return Damaged(o, "integrity check failed: " + Printable(first));
    }

    if (Check c = CheckSchema(o.db, o.rebuildTable); !c.ok) {
        if (c.rc == SQLITE_OK) return Damaged(o, c.problem);
        return Fail(o, c.rc, c.problem);
    }
    // Rollback journal with a full sync on every commit: a returned Flush() is on disk.
    rc = sqlite3_exec(o.db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return Fail(o, rc, "setting the journal mode");

    rc = LoadRows(o, path);
    if (rc != SQLITE_OK) return Fail(o, rc, "reading the entries");
    if (o.rebuildTable) o.damage.push_back("the value column is not declared INTEGER");
    o.result = OpenResult::Ok;
    return o;
}

// Copies the file (it stays in use) to a free .damaged-<time> name before damaged rows or a wrong
// table are repaired, so nothing that was stored is ever lost. Returns the copy's name, or empty.
std::string CopyAside(const std::string& path, std::string& error) {
    const std::string aside = FreeAsideName(path, error);
    if (aside.empty()) return {};
    std::error_code ec;
    fs::copy_file(path, aside, ec);
    if (ec) {
        error = ec.message();
        return {};
    }
    return aside;
}

// Writes `values` into a new file in place of `path` (whose copy is kept aside), so nothing of
// the old file's schema survives: dropping the table in place can leave objects of a damaged
// schema behind (an index of another table) that make the file unreadable on the next start.
bool RebuildTable(sqlite3*& db, const std::string& path, const std::map<std::string, int>& values) {
    CloseDb(db);
    std::error_code ec;
    fs::remove(path, ec);
    fs::remove(path + "-journal", ec);
    Opened fresh = TryOpen(path);
    if (fresh.result != OpenResult::Ok) {
        CloseDb(fresh.db);
        return false;
    }
    db = fresh.db;
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    sqlite3_stmt* insert = nullptr;
    bool ok = sqlite3_prepare_v2(db, "INSERT INTO prefs (key, value) VALUES (?1, ?2)", -1, &insert,
                                 nullptr) == SQLITE_OK;
    for (auto it = values.begin(); ok && it != values.end(); ++it) {
        ok = sqlite3_bind_text(insert, 1, it->first.data(), static_cast<int>(it->first.size()),
                               SQLITE_TRANSIENT) == SQLITE_OK &&
             sqlite3_bind_int64(insert, 2, it->second) == SQLITE_OK && sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    if (!ok || sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    return true;
}

void FinalizeStatements(State& s) {
    sqlite3_finalize(s.upsert);
    sqlite3_finalize(s.remove);
    sqlite3_finalize(s.removeAll);
    s.upsert = s.remove = s.removeAll = nullptr;
}

bool PrepareStatements(State& s) {
    const bool ok =
        sqlite3_prepare_v2(s.db, "INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)", -1, &s.upsert,
                           nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(s.db, "DELETE FROM prefs WHERE key = ?1", -1, &s.remove, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(s.db, "DELETE FROM prefs", -1, &s.removeAll, nullptr) == SQLITE_OK;
    if (!ok) FinalizeStatements(s);
    return ok;
}

bool Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool StepOnce(sqlite3_stmt* stmt) {
    int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rc == SQLITE_DONE;
}

bool BindKey(sqlite3_stmt* stmt, const std::string& key) {
    return sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT) ==
           SQLITE_OK;
}

bool WritePending(State& s) {
    if (s.clearAll && !StepOnce(s.removeAll)) return false;
    for (const auto& [key, value] : s.pending) {
        if (key.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return false;
        sqlite3_stmt* stmt = value ? s.upsert : s.remove;
        if (!BindKey(stmt, key)) return false;
        if (value && sqlite3_bind_int64(stmt, 2, *value) != SQLITE_OK) return false;
        if (!StepOnce(stmt)) return false;
    }
    return true;
}

// Makes `db` the store's connection: writes never wait for a lock, statements prepared. On
// failure the connection is closed and the store keeps its entries in memory.
bool UseForWriting(State& s, sqlite3* db, const std::string& path) {
    sqlite3_busy_timeout(db, kWriteBusyTimeoutMs);
    s.db = db;
    if (PrepareStatements(s)) return true;
    Log::Error("Prefs: cannot prepare statements for " + path + ": " + ErrorText(s.db) +
               "; keeping preferences in memory only");
    CloseDb(s.db);
    return false;
}

// A file can pass the integrity check on opening and still show damage when it is written, or
// refuse every write (a header that marks it read-only, a file without write permission). Such a
// file is moved aside like one found damaged on opening, and a fresh store takes the whole
// working copy, so nothing read from it, or changed since, is lost. False when no fresh store
// could be made (the changes then stay pending in memory and are retried).
bool ReplaceDamagedFile(State& s) {
    const std::string path = s.path;
    FinalizeStatements(s);
    CloseDb(s.db);
    std::string moveError;
    const std::string aside = MoveFileAside(path, moveError);
    if (aside.empty()) {
        Log::Error("Prefs: " + path + " cannot be written and could not be moved aside (" + moveError +
                   "); changes kept in memory and retried");
        // Keep a handle on the file as it is, so the retries go on.
        Opened again = TryOpen(path);
        if (again.result == OpenResult::Ok)
            UseForWriting(s, again.db, path);
        else
            CloseDb(again.db);
        return false;
    }
    Opened o = TryOpen(path);
    if (o.result != OpenResult::Ok) {
        Log::Error("Prefs: " + path + " could not be written as it is; moved it to " + aside +
                   " but cannot start a fresh store (" + o.reason + "); keeping preferences in memory only");
        CloseDb(o.db);
        return false;
    }
    if (!UseForWriting(s, o.db, path)) return false;
    Log::Error("Prefs: " + path + " could not be written as it is; moved it to " + aside +
               " and wrote every entry to a fresh store");
    s.clearAll = false;
    s.pending.clear();
    for (const auto& [key, value] : s.values)
        s.pending[key] = value;
    return true;
}

}  // namespace

bool Prefs::Open(const std::string& dataDir) {
    Close();
    // Every way out below that leaves the store in memory means progress cannot be saved.
    struct FailureNote {
        bool opened = false;
        std::string why = "the preference file cannot be used";
        ~FailureNote() {
            if (opened) return;
            S().saveFailing = true;
            S().saveProblem = why;
        }
    } note;
    if (dataDir.empty()) {
        Log::Error("Prefs: no data folder given; keeping preferences in memory only");
        note.why = "no data folder";
        return false;
    }
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (!fs::is_directory(dataDir, ec)) {
        Log::Error("Prefs: cannot create data folder " + dataDir +
                   (ec ? ": " + ec.message() : std::string()) + "; keeping preferences in memory only");
        note.why = "cannot create the data folder " + dataDir;
        return false;
    }
    const std::string path = (fs::path(dataDir) / kFileName).string();

    Opened o = TryOpen(path);
    if (o.result == OpenResult::Damaged) {
        std::string moveError;
        std::string aside = MoveFileAside(path, moveError);
        if (aside.empty()) {
            Log::Error("Prefs: " + path + " is damaged (" + o.reason + ") and could not be moved aside (" +
                       moveError + "); keeping preferences in memory only");
            note.why = path + " is damaged and could not be moved aside";
            return false;
        }
        Log::Error("Prefs: " + path + " is damaged (" + o.reason + "); moved it to " + aside +
                   " and started a fresh store");
        o = TryOpen(path);
    }
    State& s = S();
    if (o.result != OpenResult::Ok) {
        Log::Error("Prefs: cannot open " + path + " (" + o.reason + "); keeping preferences in memory only");
        note.why = "cannot open " + path + " (" + o.reason + ")";
        return false;
    }

    if (!o.damage.empty()) {
        std::string summary;
        for (const auto& d : o.damage)
            summary += (summary.empty() ? "" : ", ") + d;
        std::string copyError;
        const std::string aside = CopyAside(path, copyError);
        if (aside.empty()) {
            // Without a copy nothing may be rewritten: read what can be read, change nothing.
            Log::Error("Prefs: " + path + " holds damaged entries (" + summary +
                       ") and no copy could be kept (" + copyError + "); leaving them as they are");
            o.repairs.clear();
            o.rebuildTable = false;
        } else {
            Log::Error("Prefs: " + path + " holds damaged entries (" + summary + "); kept a copy at " +
                       aside + " and repaired what could be read");
        }
        if (o.rebuildTable && !RebuildTable(o.db, path, o.values)) {
            Log::Error("Prefs: cannot rebuild the table of " + path + ": " + ErrorText(o.db) +
                       "; keeping preferences in memory only");
            CloseDb(o.db);
            note.why = "cannot repair " + path;
            return false;
        }
        if (o.rebuildTable) o.repairs.clear();  // the rebuilt table holds every value already
    }
    if (!UseForWriting(s, o.db, path)) return false;
    s.values = std::move(o.values);
    s.pending = std::move(o.repairs);
    s.clearAll = false;
    s.path = path;
    s.saveFailing = false;
    s.saveProblem.clear();
    s.saveFailures = 0;
    note.opened = true;
    return true;
}

std::string Prefs::DefaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return (fs::path(xdg) / "pinheist").string();  // relative values are ignored
    const char* home = std::getenv("HOME");
    if (home && home[0] != '\0') return (fs::path(home) / ".local" / "share" / "pinheist").string();
    std::error_code ec;
    fs::path tmp = fs::temp_directory_path(ec);
    if (ec || tmp.empty()) tmp = "/tmp";
    return (tmp / "pinheist").string();
}

void Prefs::Close() {
    State& s = S();
    if (s.db) {
        Flush();
        FinalizeStatements(s);
        CloseDb(s.db);
        s.pending.clear();
        s.clearAll = false;
        s.path.clear();
    }
    // A closed store runs in memory on purpose: nothing is failing any more.
    s.saveFailing = false;
    s.saveProblem.clear();
    s.saveFailures = 0;
}

bool Prefs::IsOpen() {
    return S().db != nullptr;
}

std::string Prefs::FilePath() {
    return S().path;
}

int Prefs::GetInt(const std::string& key, int defaultValue) {
    const State& s = S();
    auto it = s.values.find(key);
    return it == s.values.end() ? defaultValue : it->second;
}

void Prefs::SetInt(const std::string& key, int value) {
    State& s = S();
    auto [it, inserted] = s.values.try_emplace(key, value);
    if (!inserted) {
        if (it->second == value) return;  // unchanged: the file already holds it, or it is pending
        it->second = value;
    }
    if (s.db) s.pending[key] = value;
}

bool Prefs::HasKey(const std::string& key) {
    return S().values.count(key) != 0;
}

void Prefs::DeleteKey(const std::string& key) {
    State& s = S();
    s.values.erase(key);
    // Marked even when absent from the working copy: the file may hold a row that was skipped on load.
    if (s.db) s.pending[key] = std::nullopt;
}

void Prefs::DeleteAll() {
    State& s = S();
    s.values.clear();
    s.pending.clear();
    s.clearAll = s.db != nullptr;
}

void Prefs::Flush() {
    State& s = S();
    if (!s.db || (s.pending.empty() && !s.clearAll)) return;
    auto failed = [&s](const std::string& what) {
        const int rc = sqlite3_extended_errcode(s.db);
        const std::string problem = what + " " + s.path + ": " + ErrorText(s.db);
        Exec(s.db, "ROLLBACK");
        // Once per write: a fresh store that shows damage too is left to the retries.
        static bool replacing = false;
        const bool unwritableFile = IsDamageCode(rc) || (rc & 0xff) == SQLITE_READONLY;
        if (unwritableFile && !replacing && ReplaceDamagedFile(s)) {
            replacing = true;
            Flush();
            replacing = false;
            return;
        }
        // One line per run of failures, not one per frame of retries.
        if (!s.saveFailing)
            Log::Error("Prefs: " + problem + "; changes kept in memory and retried until they are written");
        s.saveFailing = true;
        s.saveProblem = problem;
        ++s.saveFailures;
    };
    if (!Exec(s.db, "BEGIN IMMEDIATE")) return failed("cannot start writing");
    if (!WritePending(s) || !Exec(s.db, "COMMIT")) return failed("writing failed for");
    s.pending.clear();
    s.clearAll = false;
    if (s.saveFailing) Log::Info("Prefs: " + s.path + " is written again; every change is saved");
    s.saveFailing = false;
    s.saveProblem.clear();
    s.saveFailures = 0;
}

bool Prefs::SaveFailing() {
    return S().saveFailing;
}

std::string Prefs::SaveProblem() {
    return S().saveProblem;
}

bool Prefs::HasPending() {
    const State& s = S();
    return s.db && (!s.pending.empty() || s.clearAll);
}

void Prefs::RetryPending() {
    if (S().saveFailing && HasPending()) Flush();
}

std::vector<std::pair<std::string, int>> Prefs::All() {
    const State& s = S();
    return {s.values.begin(), s.values.end()};
}

}  // namespace eng
