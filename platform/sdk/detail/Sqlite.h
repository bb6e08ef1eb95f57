#pragma once
// A small RAII layer over the SQLite C API for the sandboxes' databases. Values always travel
// as bound parameters, never inside SQL text.
#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sky::sdk::detail {

class SqliteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Statement;

class Database {
public:
    Database() = default;
    ~Database() { Close(); }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens (creating) the file; throws SqliteError.
    void Open(const std::string& path);
    void Close();
    bool isOpen() const { return m_db != nullptr; }
    // Runs SQL without parameters (schema, pragmas); throws SqliteError.
    void Exec(const char* sql);
    Statement Prepare(const char* sql);
    int64_t LastInsertRowId() const { return sqlite3_last_insert_rowid(m_db); }
    sqlite3* raw() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
};

class Statement {
public:
    Statement(sqlite3* db, const char* sql);
    ~Statement();
    Statement(Statement&& o) noexcept : m_db(o.m_db), m_stmt(o.m_stmt) { o.m_stmt = nullptr; }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters count from 1.
    Statement& Bind(int index, int64_t v);
    Statement& Bind(int index, double v);
    Statement& Bind(int index, std::string_view v);
    Statement& BindNull(int index);
    // Steps once: true while a row is available; throws SqliteError on failure.
    bool Step();
    // Runs to completion (statements without rows).
    void Run() { while (Step()) {} }
    int64_t Int(int column) const { return sqlite3_column_int64(m_stmt, column); }
    double Double(int column) const { return sqlite3_column_double(m_stmt, column); }
    std::string Text(int column) const;
    bool IsNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

// Opens `path` and runs `schema`; when the file is not a usable database, renames it to
// "<path>.corrupt-<unix time>" and starts a fresh one. Returns the new location of the old
// file when it was moved aside. Throws SqliteError when even a fresh file cannot be made.
std::optional<std::string> OpenWithSchema(Database& db, const std::string& path, const char* schema);

}  // namespace sky::sdk::detail
