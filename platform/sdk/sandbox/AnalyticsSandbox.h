#pragma once
// The local analytics service. Events that pass the naming rules are recorded in an SQLite
// database (table "events": id, time_ms, time as ISO 8601 UTC, session, name, params as a JSON
// object in parameter order), so a user can query them with any SQLite client:
//   SELECT time, name, json_extract(params, '$.LevelNo') FROM events WHERE name LIKE 'Level%';
// Each opening of the database is one session (table "sessions"). A rejected event is not
// recorded; one console error says why.
#include "platform/sdk/Analytics.h"
#include "platform/sdk/detail/Sqlite.h"
#include "platform/sdk/sandbox/SandboxContext.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sky::sdk {

struct RecordedEvent {
    int64_t id = 0;
    UtcTime time;
    int64_t session = 0;
    std::string name;
    std::vector<Parameter> parameters;
};

class AnalyticsSandbox final : public Analytics {
public:
    // `path` may be ":memory:". A file that is not a database is moved aside and replaced.
    AnalyticsSandbox(SandboxContext ctx, std::string path);

    using Analytics::LogEvent;
    void LogEvent(std::string_view name, const std::vector<Parameter>& parameters) override;

    // Recorded events, oldest first; only those named `name` when given; the last `limit`.
    std::vector<RecordedEvent> Events(const std::optional<std::string>& name = std::nullopt, size_t limit = 1000) const;
    size_t Count(const std::optional<std::string>& name = std::nullopt) const;
    int64_t session() const { return m_session; }
    const std::string& path() const { return m_path; }

private:
    SandboxContext m_ctx;
    std::string m_path;
    mutable std::mutex m_mutex;
    mutable detail::Database m_db;
    int64_t m_session = 0;
};

}  // namespace sky::sdk
