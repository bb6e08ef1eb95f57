#pragma once
// The remote-configuration service (shaped after Firebase Remote Config): in-app defaults,
// fetch with a cache expiration, activation, and reads by key in four types.
//
// A value is the activated remote value when the key has one, else the registered default,
// else the static empty value (false, 0, 0.0, ""). Text converts to the other types with the
// service's rules (ToBoolean, ToLong, ToDouble below).
#include "platform/sdk/Task.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace sky::sdk {

using ConfigDefault = std::variant<bool, int32_t, int64_t, double, std::string>;

// Defaults by key, in the order they were added; setting a key again replaces its value.
class ConfigDefaults {
public:
    void Set(std::string key, bool v) { Put(std::move(key), ConfigDefault(v)); }
    void Set(std::string key, int32_t v) { Put(std::move(key), ConfigDefault(v)); }
    void Set(std::string key, int64_t v) { Put(std::move(key), ConfigDefault(v)); }
    void Set(std::string key, double v) { Put(std::move(key), ConfigDefault(v)); }
    void Set(std::string key, std::string v) { Put(std::move(key), ConfigDefault(std::move(v))); }
    void Set(std::string key, const char* v) { Put(std::move(key), ConfigDefault(std::string(v))); }
    const ConfigDefault* Find(std::string_view key) const;
    const std::vector<std::pair<std::string, ConfigDefault>>& entries() const { return m_entries; }
    size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }

private:
    void Put(std::string key, ConfigDefault v);
    std::vector<std::pair<std::string, ConfigDefault>> m_entries;
};

// The text form a default travels in ("true", "12", "0.5", the text itself).
std::string DefaultText(const ConfigDefault& v);

enum class ValueSource { Static, Default, Remote };
const char* ValueSourceName(ValueSource s);

struct ConfigValue {
    std::string text;
    ValueSource source = ValueSource::Static;
};

// The service's conversions of a value's text; empty when the text does not convert.
// Booleans: "1", "true", "t", "yes", "y", "on" and "0", "false", "f", "no", "n", "off", "" in
// any case. Longs: a decimal integer in range. Doubles: a decimal or exponent number.
std::optional<bool> ToBoolean(std::string_view text);
std::optional<int64_t> ToLong(std::string_view text);
std::optional<double> ToDouble(std::string_view text);

struct FetchInfo {
    enum class LastFetchStatus { NoFetchYet, Success, Failure, Throttled };
    LastFetchStatus lastFetchStatus = LastFetchStatus::NoFetchYet;
    // UTC milliseconds of the last successful fetch; 0 when none.
    int64_t fetchTimeMillis = 0;
};

class RemoteConfig {
public:
    virtual ~RemoteConfig() = default;
    // Replaces the in-app defaults. Safe from any thread.
    virtual Task<Unit> SetDefaultsAsync(const ConfigDefaults& defaults) = 0;
    // Fetches the published values unless the last successful fetch is younger than
    // `cacheExpiration`. Faults with the service's message, or is cancelled.
    virtual Task<Unit> FetchAsync(std::chrono::seconds cacheExpiration) = 0;
    // Makes the last fetched values current; the result says whether anything changed.
    virtual Task<bool> ActivateAsync() = 0;
    virtual ConfigValue GetValue(std::string_view key) const = 0;
    virtual FetchInfo info() const = 0;

    // Typed reads. A remote value whose text does not convert to the type asked for falls back
    // to the default (then the static value), with one console error per key and activation.
    virtual bool GetBoolean(std::string_view key) const = 0;
    virtual int64_t GetLong(std::string_view key) const = 0;
    virtual double GetDouble(std::string_view key) const = 0;
    virtual std::string GetString(std::string_view key) const = 0;
};

}  // namespace sky::sdk
