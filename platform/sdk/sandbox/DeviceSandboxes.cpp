/*
 * Keeps notification channels and scheduled notifications in SQLite, and works out whether the
 * network counts as reachable. A channel must be registered before a notification can be sent to
 * it; a sent notification is a stored row that stays until its id is sent again or everything is
 * canceled. Once built, the notification calls share one database connection, the permission state
 * and the simulated failure, all under one mutex. Reachability is worked out afresh at each call:
 * the first configured source wins, and the machine's interfaces are read only when none is set.
 */
#include "platform/sdk/sandbox/DeviceSandboxes.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <cstdlib>
#include <cstring>

namespace sky::sdk {

namespace {
// IF NOT EXISTS lets this run at each open without touching rows, but it also means a changed
// column never reaches a database that already has the table. The INSERT statements below name no
// columns, so their eight placeholders depend on this column order. repeat_seconds alone may be
// NULL, which marks a notification that does not repeat.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS channels(
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  description TEXT NOT NULL,
  importance INTEGER NOT NULL,
  show_badge INTEGER NOT NULL,
  lights INTEGER NOT NULL,
  vibration INTEGER NOT NULL,
  bypass_dnd INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS notifications(
  id INTEGER PRIMARY KEY,
  channel TEXT NOT NULL,
  title TEXT NOT NULL,
  text TEXT NOT NULL,
  fire_time_ms INTEGER NOT NULL,
  fire_time TEXT NOT NULL,
  repeat_seconds INTEGER,
  scheduled_ms INTEGER NOT NULL);
)sql";
}  // namespace

NotificationsSandbox::NotificationsSandbox(SandboxContext ctx, std::string path) : m_ctx(std::move(ctx)), m_path(std::move(path)) {
    try {
        if (auto aside = detail::OpenWithSchema(m_db, m_path, kSchema))
            m_ctx.console->Error("Notifications sandbox: " + m_path + " was not a usable database; moved aside to " + *aside);
    } catch (const detail::SqliteError& e) {
        // Logged before m_path is replaced, so that the message names the path that failed.
        m_ctx.console->Error("Notifications sandbox: cannot open " + m_path + " (" + e.what() + "); keeping the schedule in memory");
        // From here path() returns ":memory:" and the schedule lives only as long as this object.
        // An error from the second open is not caught and leaves the constructor.
        m_path = ":memory:";
        detail::OpenWithSchema(m_db, m_path, kSchema);
    }
    // Only the exact text "deny" refuses; a misspelt value allows.
    m_allow = m_ctx.settings->GetString("sandbox.notifications.permission", "allow") != "deny";
    // Not validated: a text other than "cancel" or "send" matches neither check below, so no call
    // fails.
    m_fail = m_ctx.settings->GetString("sandbox.notifications.fail");
}

// The requested permission name plays no part: the answer was fixed by the setting at
// construction. Until the first call permission() reports NotRequested.
PermissionStatus NotificationsSandbox::RequestPermission(std::string_view) {
    std::lock_guard lock(m_mutex);
    m_permission = m_allow ? PermissionStatus::Allowed : PermissionStatus::Denied;
    return m_permission;
}

PermissionStatus NotificationsSandbox::permission() const {
    std::lock_guard lock(m_mutex);
    return m_permission;
}

void NotificationsSandbox::RegisterChannel(const NotificationChannel& c) {
    std::lock_guard lock(m_mutex);
    // Registering an id again overwrites the whole row. Notifications refer to a channel by its
    // text id with no foreign key, so those already scheduled are untouched.
    m_db.Prepare("INSERT OR REPLACE INTO channels VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)")
        .Bind(1, std::string_view(c.id))
        .Bind(2, std::string_view(c.name))
        .Bind(3, std::string_view(c.description))
        .Bind(4, static_cast<int64_t>(c.importance))
        .Bind(5, static_cast<int64_t>(c.canShowBadge))
        .Bind(6, static_cast<int64_t>(c.enableLights))
        .Bind(7, static_cast<int64_t>(c.enableVibration))
        .Bind(8, static_cast<int64_t>(c.canBypassDnd))
        .Run();
}

std::optional<NotificationChannel> NotificationsSandbox::Channel(std::string_view id) const {
    std::lock_guard lock(m_mutex);
    auto st = m_db.Prepare("SELECT id, name, description, importance, show_badge, lights, vibration, bypass_dnd FROM channels WHERE id = ?1");
    st.Bind(1, id);
    if (!st.Step()) return std::nullopt;
    // Filled by position: the SELECT order has to match the member order of NotificationChannel.
    // The flags were stored as 0 or 1 and become bool again here.
    return NotificationChannel{st.Text(0), st.Text(1), st.Text(2), static_cast<int>(st.Int(3)),
                               st.Int(4) != 0, st.Int(5) != 0, st.Int(6) != 0, st.Int(7) != 0};
}

void NotificationsSandbox::CancelAllNotifications() {
    std::lock_guard lock(m_mutex);
    // Checked before the DELETE, so a simulated failure leaves the schedule intact.
    if (m_fail == "cancel") throw ServiceError("the notification service is not available");
    m_db.Exec("DELETE FROM notifications");
}

void NotificationsSandbox::SendNotification(const Notification& n, std::string_view channelId, int id) {
    std::lock_guard lock(m_mutex);
    if (m_fail == "send") throw ServiceError("the notification service is not available");
    {
        // The inner scope ends this lookup statement before the insert is prepared; only the
        // existence of a row matters, not its content.
        auto st = m_db.Prepare("SELECT 1 FROM channels WHERE id = ?1");
        st.Bind(1, channelId);
        if (!st.Step()) throw ServiceError("no notification channel \"" + std::string(channelId) + "\" is registered");
    }
    // An absent interval means no repeat, so zero is rejected rather than read as "once": 0 s
    // throws, 3600 s is stored as 3600.
    if (n.repeatInterval && n.repeatInterval->count() <= 0)
        throw ServiceError("the repeat interval must be positive, not " + std::to_string(n.repeatInterval->count()) + " s");
    // The id is the primary key, so sending id 7 twice leaves one row holding the second content.
    // The channel and interval checks come first, so a rejected call keeps the earlier row.
    auto st = m_db.Prepare("INSERT OR REPLACE INTO notifications VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    st.Bind(1, static_cast<int64_t>(id))
        .Bind(2, channelId)
        .Bind(3, std::string_view(n.title))
        .Bind(4, std::string_view(n.text))
        .Bind(5, ToUnixMillis(n.fireTime))
        .Bind(6, FormatIso8601(n.fireTime));
    // NULL keeps "does not repeat" distinct from a number; Scheduled() turns it back into nullopt.
    if (n.repeatInterval) st.Bind(7, static_cast<int64_t>(n.repeatInterval->count()));
    else st.BindNull(7);
    st.Bind(8, ToUnixMillis(m_ctx.clock->Now()));
    st.Run();
}

std::vector<ScheduledNotification> NotificationsSandbox::Scheduled() const {
    std::lock_guard lock(m_mutex);
    std::vector<ScheduledNotification> out;
    // Ordered by id, not by fire time; callers that want the next one due must sort. The text
    // column fire_time is not read back, as fire_time_ms carries the instant.
    auto st = m_db.Prepare("SELECT id, channel, title, text, fire_time_ms, repeat_seconds FROM notifications ORDER BY id");
    while (st.Step()) {
        ScheduledNotification s{static_cast<int>(st.Int(0)), st.Text(1), st.Text(2), st.Text(3), FromUnixMillis(st.Int(4)), std::nullopt};
        if (!st.IsNull(5)) s.repeatInterval = std::chrono::seconds(st.Int(5));
        out.push_back(std::move(s));
    }
    return out;
}

// Replaces the value read from the setting for later calls; the stored setting itself is not
// changed.
void NotificationsSandbox::SetFailure(std::string which) {
    std::lock_guard lock(m_mutex);
    m_fail = std::move(which);
}

ReachabilitySandbox::ReachabilitySandbox(SandboxContext ctx) : m_ctx(std::move(ctx)) {}

namespace {
// Exact match only. nullopt means "no decision here", so "auto", an empty text or a misspelling
// passes the choice on to the next source.
std::optional<bool> ParseUpDown(std::string_view s) {
    if (s == "up") return true;
    if (s == "down") return false;
    return std::nullopt;
}
}  // namespace

// Returns the first source that gives a decision and, if asked, its name. nullopt tells Current()
// to read the interfaces.
std::optional<bool> ReachabilitySandbox::Configured(std::string* source) const {
    if (m_override) {
        if (source) *source = "console";
        return m_override;
    }
    // getenv returns null for an unset variable, and an empty one counts as unset. A value such as
    // "auto" does not force the interfaces: with SKYLINE_NETWORK=auto and the setting "down", the
    // answer is still down, from "setting".
    if (const char* env = std::getenv("SKYLINE_NETWORK"); env && *env) {
        if (auto v = ParseUpDown(env)) {
            if (source) *source = "environment";
            return v;
        }
    }
    if (auto v = ParseUpDown(m_ctx.settings->GetString("sandbox.network", "auto"))) {
        if (source) *source = "setting";
        return v;
    }
    if (source) *source = "interfaces";
    return std::nullopt;
}

std::string ReachabilitySandbox::source() const {
    std::string s;
    Configured(&s);
    return s;
}

NetworkReachability ReachabilitySandbox::Current() const {
    // A configured "up" is reported as a local network; the carrier answer can come only from
    // ReadInterfaces().
    if (auto v = Configured(nullptr)) return *v ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
    return ReadInterfaces();
}

NetworkReachability ReachabilitySandbox::ReadInterfaces() {
    ifaddrs* list = nullptr;
    // Failure to list the interfaces counts as not reachable; there is no list to free in that
    // case.
    if (getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
    NetworkReachability best = NetworkReachability::NotReachable;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        // ifa_addr may be null for an interface without an address, so it is tested before
        // sa_family is read below.
        if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK)) continue;
        if (!(a->ifa_flags & IFF_UP) || !(a->ifa_flags & IFF_RUNNING)) continue;
        int family = a->ifa_addr->sa_family;
        // The list has one entry per address, and some belong to other families, such as
        // link-layer ones; only an IP address makes the interface count.
        if (family != AF_INET && family != AF_INET6) continue;
        // Mobile-broadband interfaces are named ww* by the kernel's predictable naming.
        bool carrier = a->ifa_name && std::strncmp(a->ifa_name, "ww", 2) == 0;
        // A non-carrier interface settles the answer, while a carrier one is only remembered:
        // wwan0 followed by eth0 gives the local network. It uses break, not return, so that the
        // list is still freed.
        if (!carrier) { best = NetworkReachability::ReachableViaLocalAreaNetwork; break; }
        best = NetworkReachability::ReachableViaCarrierDataNetwork;
    }
    freeifaddrs(list);
    return best;
}

}  // namespace sky::sdk
