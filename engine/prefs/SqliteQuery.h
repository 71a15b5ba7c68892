// Small helpers over SQLite shared by the stores that keep a file of their own (the preference
// store, the analytics outbox): a prepared statement owned for the span of one query, closing a
// connection, and telling damage apart from other failures.
#pragma once

#include <sqlite3.h>

#include <string>

namespace eng::sqlite {

// The file is not a database or is corrupt (as opposed to busy, read-only, full …).
inline bool IsDamageCode(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

inline std::string ErrorText(sqlite3* db) {
    return db ? sqlite3_errmsg(db) : "out of memory";
}

inline void CloseDb(sqlite3*& db) {
    if (db) sqlite3_close_v2(db);
    db = nullptr;
}

// Owns a prepared statement for the span of one query.
class Query {
public:
    Query(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Query() { sqlite3_finalize(stmt_); }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    bool Prepared() const { return rc_ == SQLITE_OK && stmt_; }
    int Rc() const { return rc_; }
    // SQLITE_ROW, SQLITE_DONE or an error code (also kept in Rc()).
    int Step() { return rc_ = sqlite3_step(stmt_); }
    void Reset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    sqlite3_stmt* Get() const { return stmt_; }
    bool IsText(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_TEXT; }
    std::string Text(int column) const {
        const unsigned char* p = sqlite3_column_text(stmt_, column);
        const int n = sqlite3_column_bytes(stmt_, column);
        return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
    }
    bool BindText(int index, const std::string& text) {
        return sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) ==
               SQLITE_OK;
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_OK;
};

}  // namespace eng::sqlite
