/*
 * Simulates a remote configuration service in which values move through stages: a fetch copies the
 * published values into m_fetched, an activation copies those into m_active, and reads look in
 * m_active first and then in m_defaults. A fetched value is therefore invisible to readers until
 * ActivateAsync runs. Fetched values, active values and the fetch time are also written to the
 * settings, from which the constructor restores them. The asynchronous calls do their work before
 * returning, and the worker only delivers the outcome.
 */
#include "platform/sdk/sandbox/RemoteConfigSandbox.h"

#include "platform/core/JsonInput.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace sky::sdk {

namespace {
constexpr const char* kFetchedKey = "sandbox.remoteconfig.fetched";
constexpr const char* kActiveKey = "sandbox.remoteconfig.active";
constexpr const char* kFetchTimeKey = "sandbox.remoteconfig.fetchTime";

using TextMap = std::map<std::string, std::string, std::less<>>;

// Published JSON values travel as text, the way the service delivers them.
std::string ValueText(const nlohmann::json& v) {
    // Taken as is, since dump() would put quotes around the text.
    if (v.is_string()) return v.get<std::string>();
    if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
    // The key still exists with an empty text, so it counts as a remote value and hides a default
    // in GetValue().
    if (v.is_null()) return "";
    // Numbers, arrays and objects become their JSON text: 2.5 gives "2.5" and [1,2] gives "[1,2]".
    return v.dump();
}

// Restores one map written by Persist(). An empty setting means nothing was stored and is not an
// error.
TextMap LoadStored(Settings& s, const char* key, Console& console) {
    TextMap out;
    std::string text = s.GetString(key);
    if (text.empty()) return out;
    try {
        auto j = ParseJsonInput(text, kRemoteJsonLimits);
        if (!j.is_object()) throw std::runtime_error("not an object");
        for (auto it = j.begin(); it != j.end(); ++it) out[it.key()] = ValueText(it.value());
    } catch (const std::exception& e) {
        // A damaged cache costs one refetch, never the start-up.
        console.Error(std::string("Remote Config sandbox: stored setting ") + key + " is unreadable (" + e.what() +
                      "); it is ignored");
        // Deleted so that the same damage is not reported again at the next start.
        s.DeleteKey(key);
        // The fetch time must go with the fetched values. If it stayed, the next fetch could be
        // answered from a cache that is now empty.
        if (std::string(key) == kFetchedKey) s.DeleteKey(kFetchTimeKey);
    }
    return out;
}
}  // namespace

RemoteConfigSandbox::RemoteConfigSandbox(SandboxContext ctx, std::string publishedFile)
    : m_ctx(std::move(ctx)), m_file(std::move(publishedFile)) {
    Settings& s = *m_ctx.settings;
    m_fetched = LoadStored(s, kFetchedKey, *m_ctx.console);
    m_active = LoadStored(s, kActiveKey, *m_ctx.console);
    // Must follow the load of kFetchedKey, which deletes this time when the stored values are
    // damaged. 0 stands for "no fetch to rely on".
    m_fetchTimeMs = s.GetInt64(kFetchTimeKey, 0);
    m_fetchOutcome = s.GetString("sandbox.remoteconfig.fetch", "ok");
    m_activateOutcome = s.GetString("sandbox.remoteconfig.activate", "ok");
    if (m_fetchOutcome != "ok" && m_fetchOutcome != "fail" && m_fetchOutcome != "cancel") {
        m_ctx.console->Error("Remote Config sandbox: sandbox.remoteconfig.fetch must be ok, fail or cancel; using ok");
        m_fetchOutcome = "ok";
    }
    if (m_activateOutcome != "ok" && m_activateOutcome != "fail") {
        m_ctx.console->Error("Remote Config sandbox: sandbox.remoteconfig.activate must be ok or fail; using ok");
        m_activateOutcome = "ok";
    }
}

// Replaces the whole set of defaults rather than merging: a key missing from the new set loses its
// old default. The values are readable as soon as this returns, even before the task completes.
Task<Unit> RemoteConfigSandbox::SetDefaultsAsync(const ConfigDefaults& defaults) {
    TextMap texts;
    // Converted before the lock is taken, so readers wait only for the move.
    for (const auto& [k, v] : defaults.entries()) texts[k] = DefaultText(v);
    Threading threading;
    {
        std::lock_guard lock(m_mutex);
        m_defaults = std::move(texts);
        threading = m_ctx.threading;
    }
    TaskCompletionSource<Unit> tcs(m_ctx.mainThread);
    m_ctx.worker->Run(threading, [tcs]() mutable { tcs.SetResult({}); });
    return tcs.task();
}

// Returning true with an empty map means nothing is published; false means the content cannot be
// used and error says why. Values set by Publish() hide the file completely.
bool RemoteConfigSandbox::ReadPublished(std::map<std::string, std::string>& out, std::string& error) const {
    nlohmann::json doc;
    if (m_published) {
        doc = *m_published;
    } else {
        if (m_file.empty()) return true;
        std::ifstream in(m_file, std::ios::binary);
        if (!in) return true;  // nothing published
        std::stringstream buf;
        buf << in.rdbuf();
        try {
            // Published values are outside input: a value nested without end must not take
            // the stack when it is turned into text below.
            doc = ParseJsonInput(buf.str(), kRemoteJsonLimits);
        } catch (const JsonInputError& e) {
            std::string why = e.what();
            // rfind with position 0 is a "starts with" test, and 16 is the length of that prefix.
            // It is cut because the message built below already says the file is not JSON.
            if (why.rfind("not valid JSON: ", 0) == 0) why.erase(0, 16);
            error = "published values file '" + m_file + "' is not JSON: " + (e.pointer.empty() ? "" : e.pointer + ": ") + why;
            return false;
        }
    }
    // Publish() accepts only objects, so this failure can come only from the file, which is why
    // the message names it.
    if (!doc.is_object()) {
        error = "published values file '" + m_file + "' must hold a JSON object of key -> value";
        return false;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it) out[it.key()] = ValueText(it.value());
    return true;
}

void RemoteConfigSandbox::Persist(const char* key, const std::map<std::string, std::string>& values) {
    // Starts as an object because a default json value is null: an empty map is stored as "{}",
    // which LoadStored() accepts, whereas "null" would be rejected as damaged.
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [k, v] : values) j[k] = v;
    m_ctx.settings->SetString(key, j.dump());
}

// Decides between a simulated outcome, the cache and a real read of the published values, then
// hands only the result to the worker. Values already activated are not changed by any of these
// paths.
Task<Unit> RemoteConfigSandbox::FetchAsync(std::chrono::seconds cacheExpiration) {
    TaskCompletionSource<Unit> tcs(m_ctx.mainThread);
    std::string outcome;
    Threading threading;
    {
        std::lock_guard lock(m_mutex);
        // Copied under the lock, so one fetch sees a single outcome and threading mode even if
        // they are changed meanwhile.
        outcome = m_fetchOutcome;
        threading = m_ctx.threading;
    }
    std::string error;
    bool canceled = false;
    // One line per fetch, as the service reports its fetches in the device log.
    if (outcome == "fail") {
        // A simulated failure ignores the cache and leaves m_fetched and the fetch time as they
        // were.
        error = "The fetch failed: the service could not be reached";
        m_ctx.console->Log("Remote Config: fetch failed (" + error + ")");
    } else if (outcome == "cancel") {
        canceled = true;
        m_ctx.console->Log("Remote Config: fetch cancelled");
    } else {
        int64_t now = ToUnixMillis(m_ctx.clock->Now());
        // A fetch time ahead of now (the clock was set back, or an earlier run driven by requests
        // ran its clock ahead of the wall) counts as a fetch made just now.
        int64_t age = now > m_fetchTimeMs ? now - m_fetchTimeMs : 0;
        // The expiration is in seconds and the age in milliseconds. With 3600 s the limit is
        // 3,600,000, so an age of 1,800,000 is served from the cache. An expiration of 0 never is,
        // as no age is below 0.
        bool cached = m_fetchTimeMs > 0 && age < cacheExpiration.count() * 1000;
        if (!cached) {
            std::map<std::string, std::string> published;
            if (ReadPublished(published, error)) {
                std::lock_guard lock(m_mutex);
                // Replaced as a whole, so a key that is no longer published disappears at the next
                // activation.
                m_fetched = TextMap(published.begin(), published.end());
                // Set only after a successful read: a broken file leaves the old time, so it does
                // not start a new cache period.
                m_fetchTimeMs = now;
                m_lastStatus = FetchInfo::LastFetchStatus::Success;
                Persist(kFetchedKey, published);
                m_ctx.settings->SetInt(kFetchTimeKey, now);
                m_ctx.console->Log("Remote Config: fetched " + std::to_string(published.size()) + " published values");
            } else {
                m_ctx.console->Error("Remote Config: " + error);
            }
        } else {
            // Whole minutes, rounded down: an age of 150,000 ms is logged as 2 min. This path
            // completes successfully but leaves m_lastStatus unchanged.
            m_ctx.console->Log("Remote Config: fetch served from the cache (fetched " + std::to_string(age / 60000) +
                               " min ago)");
        }
    }
    // A canceled fetch is recorded as Failure too; only the task tells the two apart.
    if (!error.empty() || canceled) {
        std::lock_guard lock(m_mutex);
        m_lastStatus = FetchInfo::LastFetchStatus::Failure;
    }
    m_ctx.worker->Run(threading, [tcs, error, canceled]() mutable {
        if (canceled) tcs.SetCanceled();
        else if (!error.empty()) tcs.SetException(error);
        else tcs.SetResult({});
    });
    return tcs.task();
}

// Makes the fetched values the ones that reads see. The result tells whether they differ from the
// former active values: a second activation without a fetch between succeeds with false. A
// simulated failure changes nothing and faults the task.
Task<bool> RemoteConfigSandbox::ActivateAsync() {
    TaskCompletionSource<bool> tcs(m_ctx.mainThread);
    bool fail = false, changed = false;
    Threading threading;
    std::map<std::string, std::string> snapshot;
    {
        std::lock_guard lock(m_mutex);
        threading = m_ctx.threading;
        fail = m_activateOutcome == "fail";
        if (!fail) {
            // Compared before the assignment below, which would make both maps equal.
            changed = m_active != m_fetched;
            m_active = m_fetched;
            // The new values may be wrong in other ways, so conversion errors may be reported once
            // more.
            m_reported.clear();
            // Copied by range because the two map types differ in their comparator. The copy lets
            // the settings write and the log happen after the lock is released.
            snapshot.insert(m_active.begin(), m_active.end());
        }
    }
    if (!fail) Persist(kActiveKey, snapshot);
    m_ctx.console->Log(fail ? std::string("Remote Config: activation failed")
                            : "Remote Config: activated " + std::to_string(snapshot.size()) + " fetched values");
    m_ctx.worker->Run(threading, [tcs, fail, changed]() mutable {
        if (fail) tcs.SetException("Activation failed: the fetched values could not be stored");
        else tcs.SetResult(changed);
    });
    return tcs.task();
}

// Presence decides, not content: an active key with an empty text is still returned as Remote. A
// key found in neither map gives an empty text marked Static.
ConfigValue RemoteConfigSandbox::GetValue(std::string_view key) const {
    std::lock_guard lock(m_mutex);
    if (auto it = m_active.find(key); it != m_active.end()) return {it->second, ValueSource::Remote};
    if (auto it = m_defaults.find(key); it != m_defaults.end()) return {it->second, ValueSource::Default};
    return {"", ValueSource::Static};
}

// Typed reads try the active value, then the default, then `empty`. conv returns an optional, and
// an empty one means the text does not fit the type, so a badly typed remote value falls back
// instead of failing the read.
template <class T, class Conv>
T RemoteConfigSandbox::Read(std::string_view key, const char* type, Conv conv, T empty) const {
    // Both texts are copied under one lock, so they belong to the same moment, and the conversion
    // and console output run without holding it.
    std::string remote, deflt;
    bool hasRemote = false, hasDefault = false;
    {
        std::lock_guard lock(m_mutex);
        if (auto it = m_active.find(key); it != m_active.end()) { remote = it->second; hasRemote = true; }
        if (auto it = m_defaults.find(key); it != m_defaults.end()) { deflt = it->second; hasDefault = true; }
    }
    if (hasRemote) {
        if (auto v = conv(remote)) return *v;
        bool first = false;
        {
            std::lock_guard lock(m_mutex);
            // insert().second is true only the first time, so repeated reads log one error. The
            // type is part of the entry: a key "speed" read as boolean and as number can be
            // reported once for each.
            first = m_reported.insert(std::string(key) + "/" + type).second;
        }
        if (first)
            m_ctx.console->Error("Remote Config: value '" + remote + "' of key '" + std::string(key) + "' is not a " +
                                 type + "; the default is used");
    }
    // A default that does not convert is passed over without a message.
    if (hasDefault)
        if (auto v = conv(deflt)) return *v;
    return empty;
}

bool RemoteConfigSandbox::GetBoolean(std::string_view key) const { return Read<bool>(key, "boolean", ToBoolean, false); }
int64_t RemoteConfigSandbox::GetLong(std::string_view key) const { return Read<int64_t>(key, "whole number", ToLong, 0); }
double RemoteConfigSandbox::GetDouble(std::string_view key) const { return Read<double>(key, "number", ToDouble, 0.0); }
// Any text is a valid string, so there is no conversion and no fallback from a remote value to the
// default.
std::string RemoteConfigSandbox::GetString(std::string_view key) const {
    return GetValue(key).text;
}

// The time is restored from the settings but the status is not, so after a restart this can give
// NoFetchYet with a non-zero time.
FetchInfo RemoteConfigSandbox::info() const {
    std::lock_guard lock(m_mutex);
    return {m_lastStatus, m_fetchTimeMs};
}

// Takes effect at the next fetch that reads published values; a fresh cache still hides it until
// ClearFetchCache() is called or the expiration passes. An empty object is not the same as
// nullopt: it publishes no keys and keeps the file ignored.
void RemoteConfigSandbox::Publish(std::optional<nlohmann::json> values) {
    if (values && !values->is_object()) throw std::invalid_argument("published values must be a JSON object");
    std::lock_guard lock(m_mutex);
    m_published = std::move(values);
}

// A rejected text throws before the lock and leaves the former outcome. The change is not written
// to the settings, so a restart returns to the configured one.
void RemoteConfigSandbox::SetFetchOutcome(std::string outcome) {
    if (outcome != "ok" && outcome != "fail" && outcome != "cancel")
        throw std::invalid_argument("fetch outcome must be ok, fail or cancel");
    std::lock_guard lock(m_mutex);
    m_fetchOutcome = std::move(outcome);
}

void RemoteConfigSandbox::SetActivateOutcome(std::string outcome) {
    if (outcome != "ok" && outcome != "fail") throw std::invalid_argument("activate outcome must be ok or fail");
    std::lock_guard lock(m_mutex);
    m_activateOutcome = std::move(outcome);
}

std::string RemoteConfigSandbox::fetchOutcome() const {
    std::lock_guard lock(m_mutex);
    return m_fetchOutcome;
}
std::string RemoteConfigSandbox::activateOutcome() const {
    std::lock_guard lock(m_mutex);
    return m_activateOutcome;
}

void RemoteConfigSandbox::ClearFetchCache() {
    std::lock_guard lock(m_mutex);
    m_fetchTimeMs = 0;
    // The stored time goes too, or a restart would bring the cache back. The fetched and active
    // values stay.
    m_ctx.settings->DeleteKey(kFetchTimeKey);
}

void RemoteConfigSandbox::SetThreading(Threading t) {
    std::lock_guard lock(m_mutex);
    // Applies to tasks started from now on; those already handed to the worker were given their
    // mode.
    m_ctx.threading = t;
}

std::map<std::string, std::string> RemoteConfigSandbox::activeValues() const {
    std::lock_guard lock(m_mutex);
    return {m_active.begin(), m_active.end()};
}
std::map<std::string, std::string> RemoteConfigSandbox::defaultValues() const {
    std::lock_guard lock(m_mutex);
    return {m_defaults.begin(), m_defaults.end()};
}

}  // namespace sky::sdk
