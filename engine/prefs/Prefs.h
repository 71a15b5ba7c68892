// The preference store: string keys mapped to 32-bit signed integers, kept in one SQLite file.
//
// Reads and writes go to an in-memory working copy that Open() loads from the file; writes are
// marked dirty and reach the file only on Flush() (or Close()), all in one committed transaction.
// The file runs in rollback-journal mode (journal_mode=DELETE) with synchronous=FULL: once Flush()
// has returned, the data is in prefs.sqlite3 itself and survives a crash or power loss, and the
// file can be copied or inspected on its own without any -wal side file.
//
// A file that is not a database, has the wrong schema or fails `PRAGMA quick_check` is moved aside
// to prefs.sqlite3.damaged-<YYYYMMDD-HHMMSS> (with "-1", "-2", ... appended when that name is
// taken) and a fresh store is started. Rows whose value is not an integer (text, real, blob,
// NULL) and a table whose value column is not declared INTEGER are damage too, but the file stays:
// a copy is kept aside under the same kind of name, what can be read is recovered (text or reals
// holding a whole number), the rest is dropped from the live file, and the table is rebuilt with
// the right type when needed. Rows outside the 32-bit range are clamped. Each gets an error line.
//
// Writes never wait for a lock: a flush that cannot write (a lock held by another process, a
// read-only folder, a full disk) keeps every change pending, logs one error line and sets
// SaveFailing(); RetryPending() (the prefs module calls it about once a second) writes them as
// soon as the file accepts them again. Only Open() waits, up to a second, for a lock.
//
// Until Open() succeeds (tests, tools) the store lives purely in memory and Flush() does nothing.
// Opening replaces the working copy with the file's contents. After Close() the working copy stays
// readable, but later writes are memory-only again. Call from the main thread only.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace eng {

class Prefs {
public:
    // Opens or creates <dataDir>/prefs.sqlite3, creating dataDir (recursively) when missing.
    // An already open store is closed (and flushed) first. Returns true when the store is backed
    // by the file, including after a damaged file was moved aside; false when it could not be
    // (an error line says why) and the store runs in memory.
    static bool Open(const std::string& dataDir);
    // $XDG_DATA_HOME/pinheist, else $HOME/.local/share/pinheist, else <temp dir>/pinheist.
    static std::string DefaultDataDir();
    // Flushes, then releases the file; SaveFailing() is false afterwards.
    static void Close();
    static bool IsOpen();
    // Full path of the open file, empty when running in memory.
    static std::string FilePath();

    // The stored value, or defaultValue when the key is absent (the key is not created).
    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetInt(const std::string& key, int value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Writes every pending change in one transaction. On failure the transaction is rolled back,
    // an error line is logged and the changes stay pending for the next Flush().
    static void Flush();
    // The last attempt to write the file (or to open it) failed: changes are only in memory.
    static bool SaveFailing();
    // Why, in words; empty while saving works.
    static std::string SaveProblem();
    // Changes not written to the file yet.
    static bool HasPending();
    // Flushes again when the last flush failed and changes are pending; cheap otherwise.
    static void RetryPending();
    // Every entry of the working copy, sorted by key (byte order).
    static std::vector<std::pair<std::string, int>> All();
};

}  // namespace eng
