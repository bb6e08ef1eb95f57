/*
 * Answers control-console requests about the outside services: listing recorded analytics events,
 * moving the library's clock and steering one sandbox at a time. SandboxRequest picks a handler by
 * the "service" value; the handlers here refuse unknown keys, look up the sandbox, check the
 * values, apply them and then fill the answer from the sandbox's state. A refusal is a thrown
 * ControlError. Handlers with several settings collect their changes first, while those with a
 * single setting apply it directly. RegisterSdkModule connects the three requests to the console.
 */
#include "platform/sdk/SdkModule.h"

#include "platform/control/ControlConsole.h"
#include "platform/reflect/Registry.h"
#include "platform/sdk/QualityControl.h"
#include "platform/sdk/Services.h"
#include "platform/sdk/ads/AdsConsole.h"
#include "platform/sdk/sandbox/AnalyticsSandbox.h"
#include "platform/sdk/sandbox/ConsentFormView.h"
#include "platform/sdk/sandbox/ConsentSandbox.h"
#include "platform/sdk/sandbox/DeviceSandboxes.h"
#include "platform/sdk/sandbox/FirebaseAppSandbox.h"
#include "platform/sdk/sandbox/RemoteConfigSandbox.h"
#include "platform/sdk/sandbox/StoreSandboxes.h"

#include <cmath>
#include <functional>
#include <vector>

namespace sky {

namespace {
using nlohmann::json;
using namespace sky::sdk;

// Every check runs before the first change, so a refused request changes nothing.
class Changes {
public:
    // Changes run in the order they were added, so the order of the Add calls in a handler
    // matters. They capture their values by copy, because many are set from locals of an inner
    // block that has ended by the time Apply runs.
    void Add(std::function<void()> f) { m_changes.push_back(std::move(f)); }
    void Apply() { for (auto& f : m_changes) f(); }
private:
    std::vector<std::function<void()>> m_changes;
};

// Null means the key is absent. A key present with JSON null gives a pointer to that null value,
// which several handlers read as "clear this setting", so callers must keep the two cases apart.
const json* Opt(const json& r, const char* key) {
    auto it = r.find(key);
    return it == r.end() ? nullptr : &*it;
}
// Checking the type first gives the console a message that names the key, instead of the JSON
// library's own type error. Bool and Int work the same way.
std::string Str(const json& v, const char* key) {
    if (!v.is_string()) throw ControlError(std::string("\"") + key + "\" must be a string");
    return v.get<std::string>();
}
bool Bool(const json& v, const char* key) {
    if (!v.is_boolean()) throw ControlError(std::string("\"") + key + "\" must be true or false");
    return v.get<bool>();
}
// Both bounds are inclusive, and the comparison is made in 64 bits before narrowing to int, so
// 4294967297 is refused rather than wrapped to 1. A number written with a fraction, even 5.0, is
// not an integer to the JSON library and is refused too.
int Int(const json& v, const char* key, int lo, int hi) {
    if (!v.is_number_integer() || v.get<int64_t>() < lo || v.get<int64_t>() > hi)
        throw ControlError(std::string("\"") + key + "\" must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
    return v.get<int>();
}
// The Services sandbox getters give null when another implementation was installed in place of the
// sandbox; the request is then refused, since there is nothing to steer.
template <class S> S* Require(S* s, const char* service) {
    if (!s) throw ControlError(std::string("the ") + service + " service is not the sandbox in this run");
    return s;
}
// Shared by the services with a "threading" key. The word is parsed at once, so a bad one refuses
// the whole request, but the switch itself is queued. Handlers call this last, so the new mode is
// set after their other changes.
void Threads(const json& r, Changes& c, std::function<void(Threading)> set) {
    if (auto* v = Opt(r, "threading")) {
        Threading t;
        if (!ParseThreading(Str(*v, "threading"), t)) throw ControlError("\"threading\" must be \"inline\" or \"worker\"");
        c.Add([set, t] { set(t); });
    }
}
// A misspelt key is refused rather than silently ignored. "op", "service" and "id" pass for every
// request because they belong to the request itself and not to a service's settings.
void CheckKeys(const json& r, std::initializer_list<const char*> allowed) {
    for (auto it = r.begin(); it != r.end(); ++it) {
        if (it.key() == "op" || it.key() == "service" || it.key() == "id") continue;
        bool ok = false;
        for (const char* a : allowed) ok = ok || it.key() == a;
        if (!ok) throw ControlError("unknown key \"" + it.key() + "\" for this service");
    }
}

json ParamsJson(const std::vector<Parameter>& ps) {
    json j = json::object();
    // The visit stores each value under its own JSON type, so a number stays a number. If a name
    // occurs twice, the later value replaces the earlier one.
    for (const auto& p : ps) std::visit([&](const auto& v) { j[p.name] = v; }, p.value);
    return j;
}

void EventsRequest(World& world, const json& r, json& answer) {
    // The first use creates the analytics service if nothing has asked for it yet.
    auto* a = Require(Services::Of(world).analyticsSandbox(), "analytics");
    std::optional<std::string> name;
    // A missing or null "name" leaves the filter empty, which asks for events of every name.
    if (auto* v = Opt(r, "name"); v && !v->is_null()) name = Str(*v, "name");
    size_t limit = 100;
    if (auto* v = Opt(r, "limit")) limit = static_cast<size_t>(Int(*v, "limit", 1, 100000));
    json list = json::array();
    for (const auto& e : a->Events(name, limit))
        list.push_back({{"id", e.id}, {"time", FormatIso8601(e.time)}, {"session", e.session}, {"name", e.name},
                        {"params", ParamsJson(e.parameters)}});
    answer["session"] = a->session();
    // The count is asked for by name alone, without the limit, so it is not simply the length of
    // the list.
    answer["count"] = a->Count(name);
    answer["events"] = std::move(list);
    answer["path"] = a->path();
}

// The library's UTC clock in a run driven by requests: read it, move it on, or set it.
void ClockRequest(World& world, const json& r, json& answer) {
    CheckKeys(r, {"advance", "set"});
    // Null unless UseRunnerClock was called; a clock that follows the system cannot be moved.
    RunnerUtcClock* clock = Services::Of(world).runnerClock();
    if (!clock) throw ControlError("the library clock follows the system clock in this run; only runs driven by requests can move it");
    const json* advance = Opt(r, "advance");
    const json* set = Opt(r, "set");
    if (advance && set) throw ControlError("\"advance\" and \"set\" cannot be combined");
    // Upper bound for one advance: 10 * 366 * 86400 = 316224000 seconds, the number shown in the
    // error. The integer cast there keeps decimals out of the message.
    constexpr double kTenYears = 10 * 366 * 86400.0;
    // With neither key the request changes nothing and only reads the clock.
    if (advance) {
        if (!advance->is_number() || advance->get<double>() < 0 || advance->get<double>() > kTenYears)
            throw ControlError("\"advance\" must be a number of seconds from 0 to " + std::to_string(static_cast<int64_t>(kTenYears)));
        clock->AdvanceSeconds(advance->get<double>());
    } else if (set) {
        UtcTime t;
        if (!ParseIso8601(Str(*set, "set"), t)) throw ControlError("\"set\" must be an ISO 8601 UTC time such as 2024-01-01T10:00:00Z");
        clock->Set(t);
    }
    UtcTime now = clock->Now();
    answer["now"] = FormatIso8601(now);
    // Rounded to whole microseconds, so 1.23456789 seconds is reported as 1.234568.
    answer["sinceStart"] = std::round(std::chrono::duration<double>(now - clock->start()).count() * 1e6) / 1e6;
}

void ConsentRequest(Services& s, const json& r, json& answer) {
    CheckKeys(r, {"answer", "required", "updateError", "formError", "respond", "reset", "threading"});
    auto* c = Require(s.consentSandbox(), "consent");
    Changes changes;
    // A copy of the current behaviour, so a key left out of the request keeps its present value,
    // and a later refusal leaves the sandbox untouched. The update and review handlers follow the
    // same pattern.
    auto b = c->behaviour();
    if (auto* v = Opt(r, "answer")) {
        b.answer = Str(*v, "answer");
        if (b.answer != "accept" && b.answer != "dismiss" && b.answer != "wait")
            throw ControlError("\"answer\" must be \"accept\", \"dismiss\" or \"wait\"");
    }
    if (auto* v = Opt(r, "required")) b.required = Bool(*v, "required");
    // Null and "" both store an empty text here and for "formError".
    if (auto* v = Opt(r, "updateError")) b.updateError = v->is_null() ? "" : Str(*v, "updateError");
    if (auto* v = Opt(r, "formError")) b.formError = v->is_null() ? "" : Str(*v, "formError");
    // Queued first, so the new behaviour is in place before a waiting form is answered or the
    // status reset in the same request.
    changes.Add([c, b] { c->SetBehaviour(b); });
    if (auto* v = Opt(r, "respond")) {
        std::string respond = Str(*v, "respond");
        if (respond != "accept" && respond != "dismiss") throw ControlError("\"respond\" must be \"accept\" or \"dismiss\"");
        // Checked against the state before this request: a form that other keys of the same
        // request might bring up does not count.
        if (!c->formPending()) throw ControlError("no consent form is waiting for an answer");
        changes.Add([c, respond] { c->AnswerForm(respond); });
    }
    // false is accepted and does nothing; only true queues the reset, which runs after an answer
    // given in the same request.
    if (auto* v = Opt(r, "reset"); v && Bool(*v, "reset")) changes.Add([c] { c->ResetStatus(); });
    Threads(r, changes, [c](Threading t) { c->SetThreading(t); });
    changes.Apply();
    // Read again after Apply, so the answer reports what the sandbox now holds and not what was
    // asked for.
    auto now = c->behaviour();
    answer["status"] = ConsentStatusName(c->status());
    answer["canRequestAds"] = c->CanRequestAds();
    answer["formPending"] = c->formPending();
    answer["answer"] = now.answer;
    answer["required"] = now.required;
    answer["updateError"] = now.updateError;
    answer["formError"] = now.formError;
}

void FirebaseRequest(Services& s, const json& r, json& answer) {
    CheckKeys(r, {"dependencyStatus", "threading"});
    auto* f = Require(s.firebaseSandbox(), "Firebase app");
    Changes changes;
    if (auto* v = Opt(r, "dependencyStatus")) {
        auto st = ParseDependencyStatus(Str(*v, "dependencyStatus"));
        // Reading the string again cannot fail on its type, because Str has already checked it.
        if (!st) throw ControlError("unknown dependency status \"" + v->get<std::string>() + "\"");
        changes.Add([f, st] { f->SetDependencyStatus(*st); });
    }
    Threads(r, changes, [f](Threading t) { f->SetThreading(t); });
    changes.Apply();
    answer["dependencyStatus"] = DependencyStatusName(f->dependencyStatus());
}

void RemoteConfigRequest(Services& s, const json& r, json& answer) {
    CheckKeys(r, {"publish", "fetch", "activate", "clearCache", "threading"});
    auto* rc = Require(s.remoteConfigSandbox(), "remote config");
    Changes changes;
    if (auto* v = Opt(r, "publish")) {
        if (!v->is_null() && !v->is_object()) throw ControlError("\"publish\" must be an object of key -> value, or null");
        // Null becomes an empty optional, while {} stays an object without keys, so Publish can
        // tell "no values given" from "an empty set of values".
        std::optional<json> values = v->is_null() ? std::nullopt : std::optional<json>(*v);
        changes.Add([rc, values] { rc->Publish(values); });
    }
    if (auto* v = Opt(r, "fetch")) {
        std::string o = Str(*v, "fetch");
        if (o != "ok" && o != "fail" && o != "cancel") throw ControlError("\"fetch\" must be \"ok\", \"fail\" or \"cancel\"");
        changes.Add([rc, o] { rc->SetFetchOutcome(o); });
    }
    if (auto* v = Opt(r, "activate")) {
        std::string o = Str(*v, "activate");
        if (o != "ok" && o != "fail") throw ControlError("\"activate\" must be \"ok\" or \"fail\"");
        changes.Add([rc, o] { rc->SetActivateOutcome(o); });
    }
    // Runs after the publish and the outcome settings of the same request, in the order they are
    // queued here.
    if (auto* v = Opt(r, "clearCache"); v && Bool(*v, "clearCache")) changes.Add([rc] { rc->ClearFetchCache(); });
    Threads(r, changes, [rc](Threading t) { rc->SetThreading(t); });
    changes.Apply();
    answer["file"] = rc->publishedFile();
    answer["fetch"] = rc->fetchOutcome();
    answer["activate"] = rc->activateOutcome();
    answer["active"] = rc->activeValues();
    answer["lastFetchMillis"] = rc->info().fetchTimeMillis;
}

void NetworkRequest(Services& s, const json& r, json& answer) {
    CheckKeys(r, {"state"});
    auto* n = Require(s.reachabilitySandbox(), "reachability");
    // Applied at once rather than queued: there is only one key, and an unknown word throws before
    // anything is set. "auto" passes an empty optional, which removes the forced state.
    if (auto* v = Opt(r, "state")) {
        std::string st = Str(*v, "state");
        if (st == "up") n->SetOverride(true);
        else if (st == "down") n->SetOverride(false);
        else if (st == "auto") n->SetOverride(std::nullopt);
        else throw ControlError("\"state\" must be \"up\", \"down\" or \"auto\"");
    }
    answer["reachable"] = n->Current() != NetworkReachability::NotReachable;
    answer["source"] = n->source();
}

void UpdateRequest(Services& s, const json& r, json& answer) {
    CheckKeys(r, {"available", "stalenessDays", "priority", "error", "threading"});
    auto* u = Require(s.updateSandbox(), "update");
    Changes changes;
    auto b = u->behaviour();
    if (auto* v = Opt(r, "available")) b.available = Bool(*v, "available");
    // Null means no staleness is known, which differs from 0 days; the answer below gives null
    // back in that case.
    if (auto* v = Opt(r, "stalenessDays")) b.stalenessDays = v->is_null() ? std::nullopt : std::optional<int>(Int(*v, "stalenessDays", 0, 100000));
    if (auto* v = Opt(r, "priority")) b.priority = Int(*v, "priority", 0, 5);
    if (auto* v = Opt(r, "error")) {
        auto code = ParseAppUpdateErrorCode(Str(*v, "error"));
        if (!code) throw ControlError("unknown update error code \"" + v->get<std::string>() + "\"");
        b.infoError = *code;
    }
    changes.Add([u, b] { u->SetBehaviour(b); });
    Threads(r, changes, [u](Threading t) { u->SetThreading(t); });
    changes.Apply();
    auto now = u->behaviour();
    answer["available"] = now.available;
    answer["stalenessDays"] = now.stalenessDays ? json(*now.stalenessDays) : json(nullptr);
    answer["priority"] = now.priority;
    answer["error"] = AppUpdateErrorCodeName(now.infoError);
    answer["downloaded"] = u->downloaded();
    answer["installed"] = u->installed();
}

void ReviewRequest(Services& s, const json& r, json& answer) {
    CheckKeys(r, {"request", "launch", "threading"});
    auto* rv = Require(s.reviewSandbox(), "review");
    Changes changes;
    auto b = rv->behaviour();
    // Both codes are parsed into the same copy before it is queued, so a bad "launch" also stops a
    // valid "request" from taking effect.
    for (const char* key : {"request", "launch"}) {
        if (auto* v = Opt(r, key)) {
            auto code = ParseReviewErrorCode(Str(*v, key));
            if (!code) throw ControlError("unknown review error code \"" + v->get<std::string>() + "\"");
            (std::string(key) == "request" ? b.request : b.launch) = *code;
        }
    }
    changes.Add([rv, b] { rv->SetBehaviour(b); });
    Threads(r, changes, [rv](Threading t) { rv->SetThreading(t); });
    changes.Apply();
    answer["request"] = ReviewErrorCodeName(rv->behaviour().request);
    answer["launch"] = ReviewErrorCodeName(rv->behaviour().launch);
    answer["requests"] = rv->requests();
    answer["launches"] = rv->launches();
}

void NotificationsRequest(Services& s, const json& r, json& answer) {
    CheckKeys(r, {"fail"});
    auto* n = Require(s.notificationsSandbox(), "notifications");
    if (auto* v = Opt(r, "fail")) {
        // Null and "" both turn the simulated failure off. As the only setting, it is applied
        // directly once it has passed the check.
        std::string f = v->is_null() ? "" : Str(*v, "fail");
        if (f != "" && f != "cancel" && f != "send") throw ControlError("\"fail\" must be \"cancel\", \"send\" or null");
        n->SetFailure(f);
    }
    json list = json::array();
    for (const auto& sn : n->Scheduled())
        list.push_back({{"id", sn.id}, {"channel", sn.channel}, {"title", sn.title}, {"text", sn.text},
                        {"fireTime", FormatIso8601(sn.fireTime)},
                        {"repeatSeconds", sn.repeatInterval ? json(sn.repeatInterval->count()) : json(nullptr)}});
    answer["scheduled"] = std::move(list);
    answer["path"] = n->path();
}

// Routes by the "service" text. The whole request is handed on, which is why CheckKeys lets
// "service" through. A new service needs a branch here and its name in the error text above it.
// The ads handler takes the World instead of Services.
void SandboxRequest(World& world, const json& r, json& answer) {
    auto* v = Opt(r, "service");
    if (!v) throw ControlError("\"service\" is required: consent, firebase, remoteconfig, network, update, review, notifications or ads");
    std::string service = Str(*v, "service");
    Services& s = Services::Of(world);
    answer["service"] = service;
    if (service == "consent") ConsentRequest(s, r, answer);
    else if (service == "firebase") FirebaseRequest(s, r, answer);
    else if (service == "remoteconfig") RemoteConfigRequest(s, r, answer);
    else if (service == "network") NetworkRequest(s, r, answer);
    else if (service == "update") UpdateRequest(s, r, answer);
    else if (service == "review") ReviewRequest(s, r, answer);
    else if (service == "notifications") NotificationsRequest(s, r, answer);
    else if (service == "ads") AdsSandboxRequest(world, r, answer);
    else throw ControlError("unknown service \"" + service + "\"");
}
}  // namespace

void RegisterSdkModule(Registry& registry) {
    // The component types are registered on every call, since each call may bring a different
    // registry. The console handlers are global, so the flag adds them only once in the process.
    static bool done = false;
    registry.Register<sdk::QualityControl>("QualityControl");
    registry.Register<sdk::ConsentFormView>("ConsentFormView");
    if (done) return;
    done = true;
    ControlConsole::AddGlobalHandler("events", EventsRequest);
    ControlConsole::AddGlobalHandler("sandbox", SandboxRequest);
    ControlConsole::AddGlobalHandler("clock", ClockRequest);
}

}  // namespace sky
