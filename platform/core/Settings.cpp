#include "platform/core/Settings.h"

#include "platform/core/Console.h"

#include <sqlite3.h>

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace sky {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSchema = "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";

std::string EnvValue(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

}  // namespace

// The open database with one prepared statement per query; statements are reset after use
// so every call is its own transaction and reads see other processes' writes.
struct Settings::Db {
    sqlite3* db = nullptr;
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* put = nullptr;
    sqlite3_stmt* del = nullptr;
    sqlite3_stmt* all = nullptr;

    ~Db() { Close(); }
    void Close() {
        for (sqlite3_stmt* s : {get, put, del, all}) sqlite3_finalize(s);
        get = put = del = all = nullptr;
        if (db) sqlite3_close_v2(db);
        db = nullptr;
    }
    std::string Error() const { return db ? sqlite3_errmsg(db) : "out of memory"; }
    // A file another process holds locked past the busy timeout is busy, not corrupt.
    bool Busy() const {
        int rc = db ? sqlite3_errcode(db) & 0xff : SQLITE_OK;
        return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
    }
    bool Exec(const char* sql, std::string& error) {
        char* msg = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
        error = msg ? msg : Error();
        sqlite3_free(msg);
        return false;
    }
    // Opens and checks the file; "" on success, otherwise why it is not a settings database.
    std::string Open(const std::string& path) {
        Close();
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            return "cannot open: " + Error();
        sqlite3_busy_timeout(db, 2000);  // writes are tiny; a longer hold means a stuck process
        std::string error;
        // FULL: a committed write is on the disk before the call returns, so kill -9 loses nothing.
        if (!Exec("PRAGMA synchronous=FULL", error)) return error;
        if (std::string why = Check(); !why.empty()) return why;
        if (!Exec(kSchema, error)) return "cannot create the settings table: " + error;
        const char* sql[] = {"SELECT value FROM settings WHERE key = ?1",
                             "INSERT INTO settings(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                             "DELETE FROM settings WHERE key = ?1", "SELECT key, value FROM settings ORDER BY key"};
        sqlite3_stmt** out[] = {&get, &put, &del, &all};
        for (int i = 0; i < 4; ++i)
            if (sqlite3_prepare_v3(db, sql[i], -1, SQLITE_PREPARE_PERSISTENT, out[i], nullptr) != SQLITE_OK)
                return "cannot prepare statements: " + Error();
        return {};
    }
    // Integrity and shape: an empty file, or one table "settings" with the columns key, value.
    std::string Check() {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &s, nullptr) != SQLITE_OK) return Error();
        std::string result;
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            const unsigned char* t = sqlite3_column_text(s, 0);
            if (t && std::string(reinterpret_cast<const char*>(t)) != "ok") result = reinterpret_cast<const char*>(t);
        }
        sqlite3_finalize(s);
        if (rc != SQLITE_DONE) return Error();
        if (!result.empty()) return "integrity check failed: " + result;

        if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_schema WHERE type = 'table'", -1, &s, nullptr) != SQLITE_OK)
            return Error();
        bool hasSettings = false, hasOther = false;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            std::string name = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            (name == "settings" ? hasSettings : hasOther) = true;
        }
        sqlite3_finalize(s);
        if (rc != SQLITE_DONE) return Error();
        if (hasOther) return "it holds tables other than the settings table";
        if (!hasSettings) return {};

        if (sqlite3_prepare_v2(db, "SELECT name, pk FROM pragma_table_info('settings') ORDER BY cid", -1, &s, nullptr) != SQLITE_OK)
            return Error();
        std::string columns;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            columns += reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            columns += sqlite3_column_int(s, 1) ? "*," : ",";
        }
        sqlite3_finalize(s);
        if (rc != SQLITE_DONE) return Error();
        if (columns != "key*,value,") return "the settings table has an unexpected layout";
        return {};
    }
};

Settings::Settings(const std::string& path) : m_db(std::make_unique<Db>()), m_path(path) {
    if (path == ":memory:") {
        if (std::string why = m_db->Open(path); !why.empty()) LogError("Settings: cannot create in-memory settings: " + why);
        return;
    }
    std::error_code ec;
    fs::path file(path);
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    std::string why = m_db->Open(path);
    if (why.empty()) return;
    if (m_db->Busy()) {
        LogError("Settings: '" + path + "' stays locked by another process (" + why +
                 "); settings are kept in memory for this run only");
        m_db->Open(":memory:");
        return;
    }

    m_db->Close();
    // Never overwrite a file we cannot read: keep it for inspection under a new name.
    std::string aside = path + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    for (int n = 1; fs::exists(aside, ec); ++n)
        aside = path + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr))) + "-" + std::to_string(n);
    fs::rename(path, aside, ec);
    if (ec) {
        LogError("Settings: '" + path + "' is not a readable settings database (" + why + ") and cannot be moved aside (" +
                 ec.message() + "); settings are kept in memory for this run only");
        m_db->Open(":memory:");
        return;
    }
    // A hot journal belongs to the old file; applied to the new one it would corrupt it.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        std::error_code ignored;
        if (fs::exists(path + suffix, ignored)) fs::rename(path + suffix, aside + suffix, ignored);
    }
    m_movedAside = aside;
    LogError("Settings: '" + path + "' is not a readable settings database (" + why + "); moved it to '" + aside +
             "' and started with empty settings");
    if (std::string again = m_db->Open(path); !again.empty()) {
        LogError("Settings: cannot create '" + path + "' (" + again + "); settings are kept in memory for this run only");
        m_db->Open(":memory:");
    }
}

Settings::~Settings() = default;

std::string Settings::DefaultPath() {
    if (std::string p = EnvValue("SKYLINE_SETTINGS"); !p.empty()) return p;
    // XDG: a relative XDG_DATA_HOME is invalid and must be ignored.
    // (append, not operator+: GCC 12 warns falsely about the latter at -O2, bug 105329)
    if (std::string xdg = EnvValue("XDG_DATA_HOME"); !xdg.empty() && xdg.front() == '/') return xdg.append("/skyline/settings.db");
    std::string home = EnvValue("HOME");
    if (home.empty()) {
        if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) home = pw->pw_dir;
    }
    return (fs::path(home.empty() ? std::string(".") : home) / ".local/share/skyline/settings.db").string();
}

std::optional<Settings::Value> Settings::Read(std::string_view key) const {
    sqlite3_stmt* s = m_db->get;
    if (!s) return std::nullopt;
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    std::optional<Value> out;
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
        switch (sqlite3_column_type(s, 0)) {
            case SQLITE_INTEGER: out = static_cast<int64_t>(sqlite3_column_int64(s, 0)); break;
            case SQLITE_FLOAT: out = sqlite3_column_double(s, 0); break;
            case SQLITE_TEXT:
                out = std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)),
                                  static_cast<size_t>(sqlite3_column_bytes(s, 0)));
                break;
            default: break;
        }
    } else if (rc != SQLITE_DONE) {
        LogError("Settings: cannot read '" + std::string(key) + "': " + m_db->Error());
    }
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return out;
}

void Settings::Write(std::string_view key, const Value& v) {
    sqlite3_stmt* s = m_db->put;
    if (!s) return;
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (auto* i = std::get_if<int64_t>(&v)) sqlite3_bind_int64(s, 2, *i);
    else if (auto* d = std::get_if<double>(&v)) sqlite3_bind_double(s, 2, *d);
    else {
        const std::string& t = std::get<std::string>(v);
        sqlite3_bind_text(s, 2, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
    }
    if (sqlite3_step(s) != SQLITE_DONE) LogError("Settings: cannot store '" + std::string(key) + "': " + m_db->Error());
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
}

int Settings::GetInt(std::string_view key, int defaultValue) const {
    auto v = Read(key);
    auto* i = v ? std::get_if<int64_t>(&*v) : nullptr;
    if (!i) return defaultValue;
    return static_cast<int>(std::clamp<int64_t>(*i, INT_MIN, INT_MAX));
}

int64_t Settings::GetInt64(std::string_view key, int64_t defaultValue) const {
    auto v = Read(key);
    auto* i = v ? std::get_if<int64_t>(&*v) : nullptr;
    return i ? *i : defaultValue;
}

float Settings::GetFloat(std::string_view key, float defaultValue) const {
    auto v = Read(key);
    if (!v) return defaultValue;
    if (auto* d = std::get_if<double>(&*v)) return static_cast<float>(*d);
    if (auto* i = std::get_if<int64_t>(&*v)) return static_cast<float>(*i);
    return defaultValue;
}

std::string Settings::GetString(std::string_view key, std::string_view defaultValue) const {
    auto v = Read(key);
    auto* t = v ? std::get_if<std::string>(&*v) : nullptr;
    return t ? *t : std::string(defaultValue);
}

void Settings::SetInt(std::string_view key, int64_t value) { Write(key, value); }
void Settings::SetFloat(std::string_view key, double value) { Write(key, value); }
void Settings::SetString(std::string_view key, std::string_view value) { Write(key, std::string(value)); }

bool Settings::HasKey(std::string_view key) const { return Read(key).has_value(); }

void Settings::DeleteKey(std::string_view key) {
    sqlite3_stmt* s = m_db->del;
    if (!s) return;
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(s) != SQLITE_DONE) LogError("Settings: cannot delete '" + std::string(key) + "': " + m_db->Error());
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
}

void Settings::DeleteAll() {
    if (!m_db->db) return;
    std::string error;
    if (!m_db->Exec("DELETE FROM settings", error)) LogError("Settings: cannot delete all settings: " + error);
}

std::map<std::string, Settings::Value> Settings::All() const {
    std::map<std::string, Value> out;
    sqlite3_stmt* s = m_db->all;
    if (!s) return out;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        std::string key(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), static_cast<size_t>(sqlite3_column_bytes(s, 0)));
        switch (sqlite3_column_type(s, 1)) {
            case SQLITE_INTEGER: out[key] = static_cast<int64_t>(sqlite3_column_int64(s, 1)); break;
            case SQLITE_FLOAT: out[key] = sqlite3_column_double(s, 1); break;
            case SQLITE_TEXT:
                out[key] = std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)),
                                       static_cast<size_t>(sqlite3_column_bytes(s, 1)));
                break;
            default: break;
        }
    }
    if (rc != SQLITE_DONE) LogError("Settings: cannot list settings: " + m_db->Error());
    sqlite3_reset(s);
    return out;
}

}  // namespace sky
