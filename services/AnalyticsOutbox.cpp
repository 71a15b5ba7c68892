/*
 * Queues events in SQLite with an in-memory deque as fallback, so a failing file delays events
 * instead of stopping the caller. New events enter the deque first and move to the file in one
 * transaction. Reads take file rows before deque entries, because whatever is still in the deque
 * is newer. Reading does not consume: a batch stays queued until its ids are handed back for
 * removal. Failed statements on the open file go through one handler, which either keeps the file
 * for another try or replaces it, and the cached row count must follow every committed change.
 */
#include "services/AnalyticsOutbox.h"

#include "engine/core/FilesAside.h"
#include "engine/prefs/SqliteQuery.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace {

using eng::sqlite::CloseDb;
using eng::sqlite::ErrorText;
using eng::sqlite::IsDamageCode;
using eng::sqlite::Query;

// AUTOINCREMENT numbers each new row above every number used before, even after deletions, so
// ordering by seq gives oldest first. UNIQUE also gives id an index, which the deletion by id in
// Remove() uses.
constexpr const char* kCreateTable =
    "CREATE TABLE events (seq INTEGER PRIMARY KEY AUTOINCREMENT, id TEXT NOT NULL UNIQUE, "
    "name TEXT NOT NULL, params TEXT NOT NULL, time_ms INTEGER NOT NULL)";
// Same names in the same order as in kCreateTable: CheckSchema() compares by position, so a change
// to one without the other makes every existing file count as damaged.
constexpr const char* kColumns[] = {"seq", "id", "name", "params", "time_ms"};
// Only the sender's worker thread touches the file, so waiting a moment for a lock held by
// another process never holds up a frame.
constexpr int kBusyTimeoutMs = 200;

// Parameters as they must come back from the file: a list of {"name": text, "value": scalar}.
bool ValidParams(const nlohmann::json& params) {
    // Also refuses the discarded value that Take() gets when the text is not JSON, since that is
    // not an array.
    if (!params.is_array()) return false;
    for (const auto& p : params) {
        // Two members with both names present leaves no room for extra ones. The presence checks
        // must come before the lookups, as operator[] on a const object requires an existing key.
        if (!p.is_object() || p.size() != 2 || !p.contains("name") || !p["name"].is_string() ||
            !p.contains("value"))
            return false;
        const auto& v = p["value"];
        // Null is accepted because the JSON writer stores a NaN or infinite number as null.
        // Booleans, lists and objects are refused.
        if (!v.is_string() && !v.is_number() && !v.is_null()) return false;
    }
    return true;
}

}  // namespace

// A cap of 0 becomes 1, so the newest event can always wait.
AnalyticsOutbox::AnalyticsOutbox(size_t maxRows, LogSink sink)
    : maxRows_(maxRows > 0 ? maxRows : 1), sink_(std::move(sink)) {
    std::random_device device;
    const auto now = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    // The clock's two halves are mixed in because the standard lets random_device be
    // deterministic; without them two runs could then produce the same ids.
    std::seed_seq seed{
        device(), device(), device(), device(), static_cast<unsigned>(now), static_cast<unsigned>(now >> 32)};
    ids_.seed(seed);
}

AnalyticsOutbox::~AnalyticsOutbox() {
    Close();
}

// Calling an empty std::function would throw, so without a sink the line is dropped.
void AnalyticsOutbox::Error(const std::string& line) {
    if (sink_) sink_(true, line);
}

// Two 64-bit draws, each padded to 16 hex digits, give a fixed 32 characters, which fit the buffer
// with the terminator.
std::string AnalyticsOutbox::NewId() {
    char buf[40];
    const uint64_t a = ids_(), b = ids_();
    std::snprintf(buf, sizeof buf, "%016llx%016llx", static_cast<unsigned long long>(a),
                  static_cast<unsigned long long>(b));
    return buf;
}

// Reports success only. A caller that needs the error code must read it from the connection before
// running another statement.
bool AnalyticsOutbox::Exec(const char* sql) {
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Accepts a file with exactly our table, or an empty one, in which it creates the table. On false,
// `reason` is set, and `damaged` tells Open() whether moving the file aside can help; the caller
// closes the connection.
bool AnalyticsOutbox::CheckSchema(std::string& reason, bool& damaged) {
    bool hasTable = false;
    int others = 0;
    {
        // SQLite's own objects are left out: AUTOINCREMENT adds sqlite_sequence and UNIQUE adds an
        // automatic index, which would otherwise count as foreign. The escape makes the underscore
        // literal instead of a wildcard.
        Query q(db_, "SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
        if (!q.Prepared()) {
            damaged = IsDamageCode(q.Rc());
            reason = "reading the schema: " + ErrorText(db_);
            return false;
        }
        while (q.Step() == SQLITE_ROW) {
            if (q.Text(0) == "table" && q.Text(1) == "events")
                hasTable = true;
            else
                ++others;
        }
        if (q.Rc() != SQLITE_DONE) {
            damaged = IsDamageCode(q.Rc());
            reason = "reading the schema: " + ErrorText(db_);
            return false;
        }
    }
    if (!hasTable) {
        // No table and no other objects is a new file. Other objects without our table mean
        // another program's database, which is moved aside rather than written into.
        if (others > 0) {
            damaged = true;
            reason = "unexpected schema: no events table";
            return false;
        }
        const int rc = sqlite3_exec(db_, kCreateTable, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            damaged = IsDamageCode(rc);
            reason = "creating the events table: " + ErrorText(db_);
            return false;
        }
        return true;
    }
    if (others > 0) {
        damaged = true;
        reason = "unexpected schema: objects besides the events table";
        return false;
    }
    Query q(db_, "PRAGMA table_info(events)");
    size_t column = 0;
    bool same = q.Prepared();
    while (same && q.Step() == SQLITE_ROW) {
        // Column 1 of table_info is the name. The bound is tested before the array is indexed, so
        // a sixth column ends the loop with `same` false, while a table of four leaves `column` at
        // 4 and fails the count below. Declared types are not compared.
        same = column < std::size(kColumns) && q.Text(1) == kColumns[column];
        ++column;
    }
    if (!same || column != std::size(kColumns)) {
        damaged = true;
        reason = "unexpected schema of the events table";
        return false;
    }
    return true;
}

// On success db_ is open and fileRows_ matches the table. On failure db_ is closed again, which is
// how Open() recognises it.
bool AnalyticsOutbox::OpenFile(std::string& reason, bool& damaged) {
    damaged = false;
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // The error text belongs to the connection, so it is read before closing. SQLite usually hands
    // out a connection even when opening fails, so that path needs the close too.
    auto fail = [&](int code, const std::string& what) {
        damaged = IsDamageCode(code);
        reason = what + ": " + ErrorText(db_);
        CloseDb(db_);
        return false;
    };
    if (rc != SQLITE_OK) return fail(rc, "opening");
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    {
        // The first statement that reads the file, so it also reports "not a database".
        Query q(db_, "PRAGMA quick_check");
        if (!q.Prepared()) return fail(q.Rc(), "integrity check");
        std::string first;
        int rows = 0;
        while (q.Step() == SQLITE_ROW)
            if (rows++ == 0) first = q.Text(0);
        if (q.Rc() != SQLITE_DONE) return fail(q.Rc(), "integrity check");
        // A sound file answers with the single row "ok"; otherwise each row describes a problem
        // and the first goes into the log. The query itself succeeded, so no error code marks the
        // damage and it is set by hand.
        if (rows != 1 || first != "ok") {
            damaged = true;
            reason = "integrity check failed: " + first;
            CloseDb(db_);
            return false;
        }
    }
    if (!CheckSchema(reason, damaged)) {
        CloseDb(db_);
        return false;
    }
    // The outbox is a queue, not the player's progress: a commit that reaches the OS is enough.
    rc =
        sqlite3_exec(db_, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "setting the journal mode");
    Query count(db_, "SELECT COUNT(*) FROM events");
    if (!count.Prepared() || count.Step() != SQLITE_ROW) return fail(count.Rc(), "counting the events");
    // Counted once here and then adjusted after each change, so Count() needs no query.
    fileRows_ = static_cast<size_t>(sqlite3_column_int64(count.Get(), 0));
    return true;
}

// Events already in memory survive a reopen and go into the new file with the next Insert().
bool AnalyticsOutbox::Open(const std::string& path) {
    Close();
    path_ = path;
    if (path.empty()) return false;
    std::error_code ec;
    const fs::path folder = fs::path(path).parent_path();
    if (!folder.empty()) fs::create_directories(folder, ec);
    std::string reason;
    bool damaged = false;
    if (!OpenFile(reason, damaged) && damaged) {
        std::string moveError;
        const std::string aside = eng::MoveFileAside(path, moveError);
        if (aside.empty()) {
            Error("Analytics: " + path + " is damaged (" + reason + ") and could not be moved aside (" +
                  moveError + "); events kept in memory only");
            return false;
        }
        Error("Analytics: " + path + " is damaged (" + reason + "); moved it to " + aside +
              " and started a fresh outbox");
        // The result is read from db_ below, so a fresh file that fails to open ends in the same
        // line as an ordinary open failure.
        OpenFile(reason, damaged);
    }
    if (!db_) {
        Error("Analytics: cannot open " + path + " (" + reason + "); events kept in memory only");
        return false;
    }
    // The file may come from a run with a larger cap.
    if (fileRows_ > maxRows_) EnforceCap();
    return true;
}

// Leaves memory_ alone: events not yet written stay queued, but are lost when the object is
// destroyed.
void AnalyticsOutbox::Close() {
    CloseDb(db_);
    fileRows_ = 0;
}

bool AnalyticsOutbox::OnFileError(const std::string& what, int rc) {
    const std::string problem = what + " " + path_ + ": " + ErrorText(db_);
    // The file stays open and the next operation tries it again. Failed reads and deletions set
    // the flag too, and only a committed write clears it.
    if (!IsDamageCode(rc)) {
        if (!writeFailing_) Error("Analytics: " + problem + "; events kept in memory and written later");
        writeFailing_ = true;
        return false;
    }
    // The connection is closed before the file is moved, and the count is cleared because its rows
    // leave with it. OpenFile() sets it again for the fresh file.
    CloseDb(db_);
    fileRows_ = 0;
    std::string moveError;
    const std::string aside = eng::MoveFileAside(path_, moveError);
    if (aside.empty()) {
        Error("Analytics: " + problem + "; the file could not be moved aside (" + moveError +
              "); events kept in memory only");
        return false;
    }
    std::string reason;
    bool damaged = false;
    if (!OpenFile(reason, damaged)) {
        Error("Analytics: " + problem + "; moved it to " + aside + " but cannot start a fresh outbox (" +
              reason + "); events kept in memory only");
        return false;
    }
    Error("Analytics: " + problem + "; moved it to " + aside + " and started a fresh outbox");
    return true;
}

// All rows are written or none, which lets Insert() clear memory_ as a whole or keep it as a
// whole.
AnalyticsOutbox::Write AnalyticsOutbox::WriteRows(const std::deque<AnalyticsStored>& rows) {
    // IMMEDIATE takes the write lock at once, so another process's lock shows up here, after the
    // busy timeout, and not partway through the rows.
    if (!Exec("BEGIN IMMEDIATE"))
        return OnFileError("cannot start writing", sqlite3_extended_errcode(db_)) ? Write::Replaced
                                                                                  : Write::Failed;
    Query q(db_, "INSERT INTO events (id, name, params, time_ms) VALUES (?1, ?2, ?3, ?4)");
    // Text that is not valid UTF-8 would make the JSON writer throw and lose the whole batch: it
    // is stored with replacement characters instead.
    bool ok = q.Prepared();
    for (auto it = rows.begin(); ok && it != rows.end(); ++it) {
        ok = q.BindText(1, it->id) && q.BindText(2, it->name) &&
             q.BindText(3, it->params.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)) &&
             sqlite3_bind_int64(q.Get(), 4, it->timeMs) == SQLITE_OK && q.Step() == SQLITE_DONE;
        // A statement that has been stepped must be reset before new values can be bound for the
        // next row.
        q.Reset();
    }
    if (!ok || !Exec("COMMIT")) {
        // Read before ROLLBACK, whose own result would replace the code that separates damage from
        // a passing failure.
        const int rc = sqlite3_extended_errcode(db_);
        Exec("ROLLBACK");
        return OnFileError("writing failed for", rc) ? Write::Replaced : Write::Failed;
    }
    // Counted only after the commit, so a rolled back batch leaves the count right.
    fileRows_ += rows.size();
    if (writeFailing_) Error("Analytics: " + path_ + " is written again");
    writeFailing_ = false;
    return Write::Ok;
}

// Every event passes through memory_, even when the file is healthy. A call with no events still
// retries what an earlier write left there.
void AnalyticsOutbox::Insert(const std::vector<AnalyticsOutgoing>& events) {
    for (const AnalyticsOutgoing& e : events)
        memory_.push_back({NewId(), e.name, AnalyticsService::ParamsJson(e.params), e.timeMs});
    if (db_ && !memory_.empty()) {
        // Events whose earlier write failed go first, so the order holds. A damaged file that was
        // replaced gets one more try: the fresh file takes them.
        Write w = WriteRows(memory_);
        if (w == Write::Replaced) w = WriteRows(memory_);
        if (w == Write::Ok) memory_.clear();
    }
    EnforceCap();
}

// The cap covers file and memory together, and the file gives way first because its rows are
// older. With a cap of 100, 2 rows in the file and 101 in memory, the excess is 3: both file rows
// go, then the front event in memory.
void AnalyticsOutbox::EnforceCap() {
    const size_t total = Count();
    if (total <= maxRows_) {
        overflowing_ = false;
        return;
    }
    size_t excess = total - maxRows_;
    const size_t requested = excess;
    if (db_ && fileRows_ > 0) {
        const size_t fromFile = std::min(excess, fileRows_);
        Query q(db_, "DELETE FROM events WHERE seq IN (SELECT seq FROM events ORDER BY seq LIMIT ?1)");
        if (q.Prepared() &&
            sqlite3_bind_int64(q.Get(), 1, static_cast<sqlite3_int64>(fromFile)) == SQLITE_OK &&
            q.Step() == SQLITE_DONE) {
            const auto removed = static_cast<size_t>(sqlite3_changes(db_));
            // The counts are unsigned, so each subtraction is limited to keep it from wrapping
            // round to a huge number.
            fileRows_ -= std::min(removed, fileRows_);
            excess -= std::min(removed, excess);
        } else {
            OnFileError("dropping the oldest events from", q.Rc());
        }
    }
    while (excess > 0 && !memory_.empty()) {
        memory_.pop_front();
        --excess;
    }
    // Counts what really went: if the deletion fails and memory runs out, the excess left over is
    // not reported as dropped.
    const size_t droppedNow = requested - excess;
    dropped_ += droppedNow;
    if (droppedNow > 0 && !overflowing_) {
        overflowing_ = true;
        Error("Analytics: the outbox is full (" + std::to_string(maxRows_) +
              " events waiting); dropping the oldest events until the collector takes some");
    }
}

std::vector<AnalyticsStored> AnalyticsOutbox::Take(size_t n) {
    std::vector<AnalyticsStored> out;
    if (n == 0) return out;
    // Damaged rows are dropped as they are met; another pass fills the batch with the rows behind.
    size_t droppedRows = 0;
    for (bool again = true; again && db_ && fileRows_ > 0;) {
        again = false;
        // Each pass reads from the start again. With n = 3 and row 2 of five damaged, the first
        // pass yields rows 1 and 3 and deletes row 2; the second yields 1, 3 and 4.
        out.clear();
        std::vector<int64_t> bad;
        {
            Query q(db_, "SELECT seq, id, name, params, time_ms FROM events ORDER BY seq LIMIT ?1");
            const bool prepared = q.Prepared();
            if (prepared) sqlite3_bind_int64(q.Get(), 1, static_cast<sqlite3_int64>(n));
            while (prepared && q.Step() == SQLITE_ROW) {
                AnalyticsStored e;
                // Types are checked first because SQLite would silently convert a value of another
                // type when it is read.
                bool ok = q.IsText(1) && q.IsText(2) && q.IsText(3) &&
                          sqlite3_column_type(q.Get(), 4) == SQLITE_INTEGER;
                if (ok) {
                    e.id = q.Text(1);
                    e.name = q.Text(2);
                    // With exceptions off, bad JSON gives a discarded value, which ValidParams()
                    // refuses.
                    e.params = nlohmann::json::parse(q.Text(3), nullptr, false);
                    e.timeMs = sqlite3_column_int64(q.Get(), 4);
                    ok = !e.id.empty() && !e.name.empty() && ValidParams(e.params);
                }
                if (ok)
                    out.push_back(std::move(e));
                else
                    bad.push_back(sqlite3_column_int64(q.Get(), 0));
            }
            // The partial batch is thrown away. The handler may have replaced the file by now, so
            // the loop ends, and events in memory can still fill the batch below.
            if (q.Rc() != SQLITE_DONE) {
                out.clear();
                OnFileError("reading the events of", q.Rc());
                break;
            }
        }
        if (bad.empty()) break;
        Query del(db_, "DELETE FROM events WHERE seq = ?1");
        size_t removed = 0;
        for (int64_t seq : bad) {
            sqlite3_bind_int64(del.Get(), 1, seq);
            if (del.Step() == SQLITE_DONE) removed += static_cast<size_t>(sqlite3_changes(db_));
            del.Reset();
        }
        fileRows_ -= std::min(removed, fileRows_);
        droppedRows += removed;
        // Goes round again only if every bad row was deleted; otherwise the same rows would be met
        // each time and the loop might not end.
        again = removed == bad.size() && out.size() < n;
    }
    if (droppedRows > 0)
        Error("Analytics: dropped " + std::to_string(droppedRows) + " damaged event row" +
              (droppedRows == 1 ? "" : "s") + " of " + path_);
    // Copies, so the events stay in memory_ until Remove() names them.
    for (auto it = memory_.begin(); it != memory_.end() && out.size() < n; ++it)
        out.push_back(*it);
    return out;
}

// A batch from Take() can mix file rows and memory events, so the ids are looked up in both.
void AnalyticsOutbox::Remove(const std::vector<std::string>& ids) {
    if (ids.empty()) return;
    if (db_ && fileRows_ > 0) {
        bool ok = Exec("BEGIN IMMEDIATE");
        size_t removed = 0;
        if (ok) {
            Query q(db_, "DELETE FROM events WHERE id = ?1");
            ok = q.Prepared();
            for (size_t i = 0; ok && i < ids.size(); ++i) {
                ok = q.BindText(1, ids[i]) && q.Step() == SQLITE_DONE;
                // An unknown id changes 0 rows, so it does not disturb the count.
                if (ok) removed += static_cast<size_t>(sqlite3_changes(db_));
                q.Reset();
            }
        }
        if (ok && Exec("COMMIT")) {
            fileRows_ -= std::min(removed, fileRows_);
        } else {
            // The events stay and are sent again: the collector drops the repeats by id.
            const int rc = sqlite3_extended_errcode(db_);
            Exec("ROLLBACK");
            OnFileError("removing delivered events from", rc);
        }
    }
    if (!memory_.empty()) {
        const std::set<std::string> gone(ids.begin(), ids.end());
        std::erase_if(memory_, [&](const AnalyticsStored& e) { return gone.count(e.id) != 0; });
    }
    // Once the queue is within the cap, the next overflow is logged afresh.
    if (Count() <= maxRows_) overflowing_ = false;
}

// No event is counted twice, because Insert() clears memory_ as soon as its rows are committed.
size_t AnalyticsOutbox::Count() const {
    return fileRows_ + memory_.size();
}
