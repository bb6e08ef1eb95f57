/*
 * Wraps SQLite connections and prepared statements so that a failed open, exec, prepare or step
 * surfaces as a SqliteError with SQLite's own message. A Database owns the connection and a
 * Statement owns one prepared statement on it, so statements must be destroyed before the
 * connection is closed. OpenWithSchema drives Open and Exec, and on failure retries once with a
 * fresh file.
 */
#include "platform/sdk/detail/Sqlite.h"

#include <ctime>
#include <filesystem>
#include <system_error>

namespace sky::sdk::detail {

void Database::Open(const std::string& path) {
    Close();
    if (path != ":memory:") {
        std::error_code ec;
        auto parent = std::filesystem::path(path).parent_path();
        if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        std::string msg = db ? sqlite3_errmsg(db) : "out of memory";
        // SQLite usually returns a handle even when opening fails, so the message is read before
        // this close frees it; closing null does nothing.
        sqlite3_close(db);
        throw SqliteError("cannot open " + path + ": " + msg);
    }
    m_db = db;
    sqlite3_busy_timeout(m_db, 2000);
}

void Database::Close() {
    if (m_db) sqlite3_close(m_db);
    m_db = nullptr;
}

void Database::Exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : sqlite3_errmsg(m_db);
        sqlite3_free(err);
        throw SqliteError(msg);
    }
}

Statement Database::Prepare(const char* sql) { return Statement(m_db, sql); }

Statement::Statement(sqlite3* db, const char* sql) : m_db(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) {
        std::string msg = sqlite3_errmsg(db);
        throw SqliteError(msg);
    }
}

Statement::~Statement() {
    if (m_stmt) sqlite3_finalize(m_stmt);
}

Statement& Statement::Bind(int index, int64_t v) {
    sqlite3_bind_int64(m_stmt, index, v);
    return *this;
}
Statement& Statement::Bind(int index, double v) {
    sqlite3_bind_double(m_stmt, index, v);
    return *this;
}
Statement& Statement::Bind(int index, std::string_view v) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so callers may pass temporaries; the
    // explicit length means the view needs no terminator.
    sqlite3_bind_text(m_stmt, index, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
}
Statement& Statement::BindNull(int index) {
    sqlite3_bind_null(m_stmt, index);
    return *this;
}

bool Statement::Step() {
    int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw SqliteError(sqlite3_errmsg(m_db));
}

std::string Statement::Text(int column) const {
    const unsigned char* t = sqlite3_column_text(m_stmt, column);
    // The byte count is taken after the text call, which may convert the value and so change its
    // length. NULL becomes an empty string.
    int n = sqlite3_column_bytes(m_stmt, column);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(n)) : std::string();
}

std::optional<std::string> OpenWithSchema(Database& db, const std::string& path, const char* schema) {
    try {
        db.Open(path);
        db.Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
        db.Exec(schema);
        return std::nullopt;
    } catch (const SqliteError&) {
        db.Close();
        // An in-memory database has no file to move aside, so a retry could not help.
        if (path == ":memory:") throw;
    }
    std::string aside = path + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::error_code ec;
    std::filesystem::rename(path, aside, ec);
    // A leftover write-ahead log belongs to the old database and must not be paired with the new
    // file.
    for (const char* suffix : {"-wal", "-shm"}) std::filesystem::remove(path + suffix, ec);
    db.Open(path);
    db.Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
    db.Exec(schema);
    return aside;
}

}  // namespace sky::sdk::detail
