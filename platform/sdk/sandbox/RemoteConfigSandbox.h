#pragma once
// The local remote-configuration service.
//
// Published values are a JSON object of key -> value in a file whose path is the setting
// "sandbox.remoteconfig.file" (or SKYLINE_REMOTE_CONFIG; default remote-config.json beside the
// settings file), or the values the control console published since. A missing file means
// nothing is published. The fetched values, the activated values and the time of the last
// successful fetch are kept in the stored settings, so the fetch cache holds across restarts.
//   sandbox.remoteconfig.fetch     "ok" (default), "fail" or "cancel": outcome of the next fetches
//   sandbox.remoteconfig.activate  "ok" (default) or "fail"
// A published file that is not a JSON object fails the fetch with one console error.
// Fetch and Activate are main-thread calls; SetDefaults and the reads are safe from any thread.
#include "platform/sdk/RemoteConfig.h"
#include "platform/sdk/sandbox/SandboxContext.h"

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace sky::sdk {

class RemoteConfigSandbox final : public RemoteConfig {
public:
    explicit RemoteConfigSandbox(SandboxContext ctx, std::string publishedFile);

    Task<Unit> SetDefaultsAsync(const ConfigDefaults& defaults) override;
    Task<Unit> FetchAsync(std::chrono::seconds cacheExpiration) override;
    Task<bool> ActivateAsync() override;
    ConfigValue GetValue(std::string_view key) const override;
    FetchInfo info() const override;
    bool GetBoolean(std::string_view key) const override;
    int64_t GetLong(std::string_view key) const override;
    double GetDouble(std::string_view key) const override;
    std::string GetString(std::string_view key) const override;

    // Steering.
    const std::string& publishedFile() const { return m_file; }
    // Values served instead of the file's from now on; nullopt serves the file again.
    // Throws std::invalid_argument when `values` is not an object.
    void Publish(std::optional<nlohmann::json> values);
    void SetFetchOutcome(std::string outcome);     // "ok", "fail", "cancel"
    void SetActivateOutcome(std::string outcome);  // "ok", "fail"
    std::string fetchOutcome() const;
    std::string activateOutcome() const;
    // Forgets the fetch time so the next fetch reads the published values.
    void ClearFetchCache();
    void SetThreading(Threading t);
    std::map<std::string, std::string> activeValues() const;
    std::map<std::string, std::string> defaultValues() const;

private:
    // The published values as key -> text, or the reason they cannot be read.
    bool ReadPublished(std::map<std::string, std::string>& out, std::string& error) const;
    void Persist(const char* key, const std::map<std::string, std::string>& values);
    template <class T, class Conv> T Read(std::string_view key, const char* type, Conv conv, T empty) const;

    SandboxContext m_ctx;
    std::string m_file;
    mutable std::mutex m_mutex;
    std::map<std::string, std::string, std::less<>> m_defaults;
    std::map<std::string, std::string, std::less<>> m_fetched;
    std::map<std::string, std::string, std::less<>> m_active;
    std::optional<nlohmann::json> m_published;
    std::string m_fetchOutcome = "ok";
    std::string m_activateOutcome = "ok";
    int64_t m_fetchTimeMs = 0;
    FetchInfo::LastFetchStatus m_lastStatus = FetchInfo::LastFetchStatus::NoFetchYet;
    mutable std::set<std::string, std::less<>> m_reported;  // conversion errors already written
};

}  // namespace sky::sdk
