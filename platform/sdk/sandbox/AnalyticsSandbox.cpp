/*
 * Checks, stores and reads back analytics events in an SQLite database. The constructor opens the
 * database and inserts a session row, whose id LogEvent then writes into each event it records.
 * Parameters travel as one JSON text column, written by ParamsJson and turned back by ParseParams
 * when Events reads rows. One mutex guards the shared connection for LogEvent, Events and Count.
 */
#include "platform/sdk/sandbox/AnalyticsSandbox.h"

#include <nlohmann/json.hpp>

namespace sky::sdk {

namespace {
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS sessions(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  started_ms INTEGER NOT NULL,
  started TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS events(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  time_ms INTEGER NOT NULL,
  time TEXT NOT NULL,
  session INTEGER NOT NULL,
  name TEXT NOT NULL,
  params TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS events_by_name ON events(name);
)sql";

// The ordered JSON type keeps parameters in insertion order. A repeated name keeps its first place
// but takes the last value: A=1, B=2, A=3 gives {"A":3,"B":2}.
nlohmann::ordered_json ParamsJson(const std::vector<Parameter>& ps) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (const auto& p : ps) std::visit([&](const auto& v) { j[p.name] = v; }, p.value);
    return j;
}

std::vector<Parameter> ParseParams(const std::string& text) {
    std::vector<Parameter> out;
    // With exceptions turned off, malformed text gives a discarded value, which is not an object,
    // so the result is an empty list.
    auto j = nlohmann::ordered_json::parse(text, nullptr, false);
    if (!j.is_object()) return out;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const auto& v = it.value();
        if (v.is_string()) out.push_back({it.key(), v.get<std::string>()});
        else if (v.is_number_integer()) out.push_back({it.key(), v.get<int64_t>()});
        else if (v.is_number()) out.push_back({it.key(), v.get<double>()});
    }
    return out;
}
}  // namespace

AnalyticsSandbox::AnalyticsSandbox(SandboxContext ctx, std::string path) : m_ctx(std::move(ctx)), m_path(std::move(path)) {
    try {
        if (auto aside = detail::OpenWithSchema(m_db, m_path, kSchema))
            m_ctx.console->Error("Analytics sandbox: " + m_path + " was not a usable database; moved aside to " + *aside);
    } catch (const detail::SqliteError& e) {
        m_ctx.console->Error("Analytics sandbox: cannot open " + m_path + " (" + e.what() + "); recording in memory");
        // Updated so that path() reports where events really go. If the in-memory open fails too,
        // the exception leaves the constructor.
        m_path = ":memory:";
        detail::OpenWithSchema(m_db, m_path, kSchema);
    }
    UtcTime now = m_ctx.clock->Now();
    m_db.Prepare("INSERT INTO sessions(started_ms, started) VALUES(?1, ?2)")
        .Bind(1, ToUnixMillis(now))
        .Bind(2, FormatIso8601(now))
        .Run();
    // Must be read before any other insert on this connection, since each one replaces the last
    // row id.
    m_session = m_db.LastInsertRowId();
}

void AnalyticsSandbox::LogEvent(std::string_view name, const std::vector<Parameter>& parameters) {
    if (auto why = CheckEvent(name, parameters); !why.empty()) {
        m_ctx.console->Error("Analytics: event \"" + std::string(name) + "\" rejected: " + why);
        return;
    }
    UtcTime now = m_ctx.clock->Now();
    std::lock_guard lock(m_mutex);
    // A database failure costs this one event and a console error; it is not thrown into the code
    // that logged it.
    try {
        m_db.Prepare("INSERT INTO events(time_ms, time, session, name, params) VALUES(?1, ?2, ?3, ?4, ?5)")
            .Bind(1, ToUnixMillis(now))
            .Bind(2, FormatIso8601(now))
            .Bind(3, m_session)
            .Bind(4, name)
            .Bind(5, ParamsJson(parameters).dump())
            .Run();
    } catch (const detail::SqliteError& e) {
        m_ctx.console->Error("Analytics sandbox: event \"" + std::string(name) + "\" not recorded: " + e.what());
    }
}

std::vector<RecordedEvent> AnalyticsSandbox::Events(const std::optional<std::string>& name, size_t limit) const {
    std::lock_guard lock(m_mutex);
    std::vector<RecordedEvent> out;
    // The inner query takes the newest rows and the outer one puts them back in ascending order:
    // with ids 1 to 5 and limit 2 it picks 5, 4 and returns 4, 5. A NULL first parameter switches
    // the name filter off.
    auto st = m_db.Prepare(
        "SELECT id, time_ms, session, name, params FROM "
        "(SELECT * FROM events WHERE (?1 IS NULL OR name = ?1) ORDER BY id DESC LIMIT ?2) ORDER BY id");
    if (name) st.Bind(1, std::string_view(*name));
    else st.BindNull(1);
    st.Bind(2, static_cast<int64_t>(limit));
    while (st.Step())
        out.push_back({st.Int(0), FromUnixMillis(st.Int(1)), st.Int(2), st.Text(3), ParseParams(st.Text(4))});
    return out;
}

size_t AnalyticsSandbox::Count(const std::optional<std::string>& name) const {
    std::lock_guard lock(m_mutex);
    auto st = m_db.Prepare("SELECT COUNT(*) FROM events WHERE (?1 IS NULL OR name = ?1)");
    if (name) st.Bind(1, std::string_view(*name));
    else st.BindNull(1);
    // COUNT(*) yields exactly one row, even for an empty table, so one step is enough.
    st.Step();
    return static_cast<size_t>(st.Int(0));
}

}  // namespace sky::sdk
