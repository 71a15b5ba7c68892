// The outbox of analytics events: every event the game sends waits here, in one SQLite file in
// the data folder ("analytics.sqlite"), until the collector has taken it.
//
// Each row is one event: a sequence number (the order the game sent them in), a unique id that
// travels with the event so a collector can drop a repeat, the event name, its parameters as an
// ordered JSON list ([{"name": ..., "value": ...}, …], value typed as text, integer or decimal)
// and the time it was sent (milliseconds since the epoch, UTC).
//
// The outbox never throws and never stops the game:
// - A file that is not a database, fails `PRAGMA quick_check` or has another schema is moved aside
//   to analytics.sqlite.damaged-<YYYYMMDD-HHMMSS> (with "-<n>" when taken) and a fresh file is
//   started. A file that cannot be opened at all (folder not writable, a folder in its place)
//   leaves the outbox in memory: events still queue and send, only not across restarts.
// - Damage found later, while writing or reading, moves the file aside the same way; a write that
//   fails for another reason (a full disk, a lock) keeps the events in memory and writes them
//   with the next insert.
// - A row that cannot be read back (a name or parameters that are not what we wrote) is dropped
//   with an error line.
// - At most `maxRows` events wait: past that the oldest are dropped, with one error line each
//   time the outbox overflows (not one per event).
//
// Not thread-safe: the sender's worker thread is its only user. Log lines go to the sink given to
// the constructor (the worker cannot write to the game's log itself).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/AnalyticsService.h"

struct sqlite3;

// An event on its way into the outbox. Its parameters are turned into JSON by the worker, not
// by the game's thread that hands it over.
struct AnalyticsOutgoing {
    std::string name;
    std::vector<AnalyticsParameter> params;
    int64_t timeMs = 0;
};

// An event read back from the outbox, with the id it keeps until it is delivered.
struct AnalyticsStored {
    std::string id;
    std::string name;
    nlohmann::json params;
    int64_t timeMs = 0;
    bool operator==(const AnalyticsStored&) const = default;
};

class AnalyticsOutbox {
public:
    static constexpr const char* kFileName = "analytics.sqlite";
    using LogSink = std::function<void(bool error, const std::string& line)>;

    AnalyticsOutbox(size_t maxRows, LogSink sink);
    ~AnalyticsOutbox();
    AnalyticsOutbox(const AnalyticsOutbox&) = delete;
    AnalyticsOutbox& operator=(const AnalyticsOutbox&) = delete;

    // Opens or creates the file at `path` (its folder is created when missing). True when the
    // outbox is backed by the file, also after a damaged one was moved aside; false when it runs
    // in memory (an error line says why). An empty path means memory on purpose (no line).
    bool Open(const std::string& path);
    void Close();
    bool InFile() const { return db_ != nullptr; }
    const std::string& path() const { return path_; }

    // Adds the events in their order, each with a fresh id; drops the oldest past the cap.
    void Insert(const std::vector<AnalyticsOutgoing>& events);
    // Up to `n` of the oldest events, oldest first; they stay until Remove().
    std::vector<AnalyticsStored> Take(size_t n);
    // Removes delivered events by id (unknown ids are ignored).
    void Remove(const std::vector<std::string>& ids);
    // Events waiting.
    size_t Count() const;
    // Events dropped because the outbox was full, since it was made.
    uint64_t Dropped() const { return dropped_; }

private:
    enum class Write { Ok, Replaced, Failed };

    bool OpenFile(std::string& reason, bool& damaged);
    bool CheckSchema(std::string& reason, bool& damaged);
    bool Exec(const char* sql);
    Write WriteRows(const std::deque<AnalyticsStored>& rows);
    void EnforceCap();
    // A failed SQLite call on the open file: damage moves the file aside and starts a fresh one
    // (true when a fresh file is open); any other failure is logged once per run of failures.
    bool OnFileError(const std::string& what, int rc);
    void Error(const std::string& line);
    std::string NewId();

    size_t maxRows_;
    LogSink sink_;
    std::string path_;
    sqlite3* db_ = nullptr;
    size_t fileRows_ = 0;
    // Events not in the file: all of them while running in memory, else those whose write failed
    // (written first by the next insert).
    std::deque<AnalyticsStored> memory_;
    bool writeFailing_ = false;  // one line per run of failed writes
    bool overflowing_ = false;   // one line per overflow, not one per dropped event
    uint64_t dropped_ = 0;
    std::mt19937_64 ids_;
};
