#pragma once
// Stored settings: integers, floats and text by string key, in an SQLite file.
//
// Every read goes to the file and every write is durable (committed and synced) before the
// call returns, so a process killed at any moment loses no write that had returned, and a
// second process sees it at once. The default file is $XDG_DATA_HOME/skyline/settings.db
// (~/.local/share/skyline/settings.db); the SKYLINE_SETTINGS environment variable or the
// --settings option names another. A file that is not a readable settings database is reported
// on the console, renamed aside to "<file>.corrupt-<unix time>" and replaced by an empty one.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace sky {

class Settings {
public:
    using Value = std::variant<int64_t, double, std::string>;

    // Opens (creating when needed) the settings file at path; ":memory:" keeps them in memory.
    explicit Settings(const std::string& path);
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // The default path from the environment as described above.
    static std::string DefaultPath();

    int GetInt(std::string_view key, int defaultValue = 0) const;
    int64_t GetInt64(std::string_view key, int64_t defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    void SetInt(std::string_view key, int64_t value);
    void SetFloat(std::string_view key, double value);
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();
    // Every stored value, for the control console.
    std::map<std::string, Value> All() const;

    const std::string& path() const { return m_path; }
    // Set when the file was found corrupt at open and moved aside; names the new location.
    const std::optional<std::string>& movedAside() const { return m_movedAside; }

private:
    std::optional<Value> Read(std::string_view key) const;
    void Write(std::string_view key, const Value& v);
    struct Db;
    std::unique_ptr<Db> m_db;
    std::string m_path;
    std::optional<std::string> m_movedAside;
};

}  // namespace sky
