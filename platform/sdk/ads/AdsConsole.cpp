/*
 * Turns one JSON request into new settings for the two sandbox ad networks, then answers with
 * their state. The small readers at the top make a typed value of a JSON one or throw
 * ControlError. AdsSandboxRequest gathers the wanted settings in local copies, tests click and
 * close against what is on screen, and only then writes to the shared AdSandbox: behaviours,
 * display settings, click, close. The answer is read back from the sandbox afterwards, so it shows
 * the outcome of the request and not an echo of it. A request without settings writes the current
 * values back and so serves as a query.
 */
#include "platform/sdk/ads/AdsConsole.h"

#include "platform/control/ControlConsole.h"
#include "platform/sdk/ads/AdNetworks.h"
#include "platform/sdk/ads/sandbox/AdMobSandbox.h"
#include "platform/sdk/ads/sandbox/AdSandbox.h"
#include "platform/sdk/ads/sandbox/MaxSandbox.h"

#include <functional>
#include <vector>

namespace sky::sdk {

namespace {
using nlohmann::json;

// The pointer leads into `r` and is good only while `r` lives. A key present with the value null
// gives a non-null pointer, so `"fill": null` reaches the type checks and is refused instead of
// counting as left out.
const json* Opt(const json& r, const char* key) {
    auto it = r.find(key);
    return it == r.end() ? nullptr : &*it;
}
std::string Str(const json& v, const char* key) {
    if (!v.is_string()) throw ControlError(std::string("\"") + key + "\" must be a string");
    return v.get<std::string>();
}
bool Bool(const json& v, const char* key) {
    if (!v.is_boolean()) throw ControlError(std::string("\"") + key + "\" must be true or false");
    return v.get<bool>();
}
// Both ends are allowed: 0, 2.5 and 86400 pass, -1 and 86401 throw. The type test comes first
// because get<double>() on a string would throw the JSON library's own exception instead of a
// ControlError.
double Seconds(const json& v, const char* key) {
    if (!v.is_number() || v.get<double>() < 0 || v.get<double>() > 86400)
        throw ControlError(std::string("\"") + key + "\" must be a number of seconds from 0 to 86400");
    return v.get<double>();
}
LoadOutcome Outcome(const json& v, const char* key) {
    auto o = ParseLoadOutcome(Str(v, key));
    if (!o) throw ControlError(std::string("\"") + key + "\" must be \"fill\", \"nofill\", \"network\" or \"invalid\"");
    return *o;
}

// A key read with Opt below must also be listed here, or the request is refused as unknown before
// the key is read.
constexpr const char* kKeys[] = {"network", "format", "fill", "next", "loadSeconds", "initSeconds", "answersInit",
                                 "watchSeconds", "revenue", "failNextShow", "threading", "rewardOrder",
                                 "rewardDelaySeconds", "closeDelaySeconds", "autoClose", "close", "click"};

json BannerJson(const BannerAdView& b) {
    json j = {{"network", AdNetworkName(b.network)}, {"format", AdFormatName(b.format)}, {"adUnitId", b.adUnitId},
              {"position", b.position}, {"width", b.width}, {"height", b.height}, {"adaptive", b.adaptive},
              {"loaded", b.loaded}, {"visible", b.visible()}, {"extras", b.extras}};
    j["background"] = b.background ? json::array({b.background->r, b.background->g, b.background->b, b.background->a})
                                   : json(nullptr);
    return j;
}
}  // namespace

void AdsSandboxRequest(World& world, const json& r, json& answer) {
    for (auto it = r.begin(); it != r.end(); ++it) {
        if (it.key() == "op" || it.key() == "service" || it.key() == "id") continue;
        bool ok = false;
        for (const char* k : kKeys) ok = ok || it.key() == k;
        if (!ok) throw ControlError("unknown key \"" + it.key() + "\" for the ads service");
    }
    AdNetworks& networks = AdNetworks::Of(world);
    AdSandbox& core = networks.sandbox();
    // Both are needed whatever `network` says, because the answer reads both pointers at the end.
    if (!networks.admobSandbox() || !networks.maxSandbox())
        throw ControlError("the ad networks are not the sandboxes in this run");

    std::vector<AdNetwork> nets = {AdNetwork::AdMob, AdNetwork::Max};
    if (auto* v = Opt(r, "network")) {
        auto n = ParseAdNetwork(Str(*v, "network"));
        if (!n) throw ControlError("\"network\" must be \"admob\" or \"max\"");
        nets = {*n};
    }
    std::vector<AdFormat> formats;
    if (auto* v = Opt(r, "format")) {
        auto f = ParseAdFormat(Str(*v, "format"));
        if (!f) throw ControlError("\"format\" must be \"interstitial\", \"rewarded\", \"appopen\", \"banner\" or \"mrec\"");
        formats = {*f};
    } else {
        // Relies on the formats being numbered from 0 without gaps; the answer indexes b.formats
        // the same way.
        for (size_t i = 0; i < kAdFormatCount; ++i) formats.push_back(static_cast<AdFormat>(i));
    }

    // Build the new behaviour completely before anything changes.
    std::vector<std::pair<AdNetwork, AdNetworkBehaviour>> behaviours;
    for (AdNetwork n : nets) {
        // Starts from a copy of the current settings, so keys the request leaves out keep their
        // values.
        AdNetworkBehaviour b = core.behaviour(n);
        if (auto* v = Opt(r, "initSeconds")) b.initSeconds = Seconds(*v, "initSeconds");
        if (auto* v = Opt(r, "answersInit")) b.answersInit = Bool(*v, "answersInit");
        if (auto* v = Opt(r, "threading")) {
            if (!ParseThreading(Str(*v, "threading"), b.threading)) throw ControlError("\"threading\" must be \"inline\" or \"worker\"");
        }
        // For instance `"network": "max", "format": "rewarded", "fill": "nofill"` changes one
        // entry, while `"fill": "nofill"` alone changes every format of both networks.
        for (AdFormat f : formats) {
            auto& fb = b.format(f);
            if (auto* v = Opt(r, "fill")) fb.fill = Outcome(*v, "fill");
            if (auto* v = Opt(r, "next")) {
                if (!v->is_array()) throw ControlError("\"next\" must be a list of load results");
                // The list replaces the queued results instead of adding to them, so an empty list
                // clears the queue.
                fb.next.clear();
                for (const auto& e : *v) fb.next.push_back(Outcome(e, "next"));
            }
            if (auto* v = Opt(r, "loadSeconds")) fb.loadSeconds = Seconds(*v, "loadSeconds");
            if (auto* v = Opt(r, "watchSeconds")) fb.watchSeconds = Seconds(*v, "watchSeconds");
            if (auto* v = Opt(r, "revenue")) {
                if (!v->is_number() || v->get<double>() < 0) throw ControlError("\"revenue\" must be a number of USD, 0 or more");
                fb.revenue = v->get<double>();
            }
            if (auto* v = Opt(r, "failNextShow")) fb.failNextShow = Bool(*v, "failNextShow");
        }
        behaviours.emplace_back(n, b);
    }
    AdDisplayBehaviour d = core.display();
    if (auto* v = Opt(r, "rewardOrder")) {
        auto o = ParseRewardOrder(Str(*v, "rewardOrder"));
        if (!o) throw ControlError("\"rewardOrder\" must be \"beforeClose\" or \"afterClose\"");
        d.rewardOrder = *o;
    }
    if (auto* v = Opt(r, "rewardDelaySeconds")) d.rewardDelaySeconds = Seconds(*v, "rewardDelaySeconds");
    if (auto* v = Opt(r, "closeDelaySeconds")) d.closeDelaySeconds = Seconds(*v, "closeDelaySeconds");
    if (auto* v = Opt(r, "autoClose")) d.autoClose = Bool(*v, "autoClose");
    bool close = false, click = false;
    if (auto* v = Opt(r, "close")) close = Bool(*v, "close");
    if (auto* v = Opt(r, "click")) click = Bool(*v, "click");
    // Tested ahead of the writes, so a refused close or click leaves the new settings unapplied as
    // well.
    if (close && !core.fullScreen()) throw ControlError("no full-screen ad is on screen to close");
    if (click) {
        bool target = core.fullScreen().has_value();
        // formats[0] says what the caller meant only when `format` was given; otherwise the list
        // holds every format and its first entry is merely the one numbered 0.
        if (!target && Opt(r, "format") && (formats[0] == AdFormat::Banner || formats[0] == AdFormat::MRec))
            for (const auto& b : core.banners()) target = target || (b.format == formats[0] && b.visible());
        if (!target) throw ControlError("nothing is on screen to click (name \"format\": \"banner\" or \"mrec\" for a banner)");
    }

    for (auto& [n, b] : behaviours) core.SetBehaviour(n, b);
    core.SetDisplay(d);
    // The click goes before the close so that a request with both clicks the ad while it is still
    // up. A full-screen ad takes the click even when `format` names a banner.
    if (click) {
        if (core.fullScreen()) core.ClickFullScreen();
        else core.ClickBanner(formats[0]);
    }
    if (close) core.CloseFullScreen();

    json nets_ = json::object();
    // Reports both networks, even when `network` limited the changes to one.
    for (AdNetwork n : {AdNetwork::AdMob, AdNetwork::Max}) {
        AdNetworkBehaviour b = core.behaviour(n);
        json fs = json::object();
        for (size_t i = 0; i < kAdFormatCount; ++i) {
            const auto& fb = b.formats[i];
            json next = json::array();
            for (auto o : fb.next) next.push_back(LoadOutcomeName(o));
            fs[AdFormatName(static_cast<AdFormat>(i))] = {{"fill", LoadOutcomeName(fb.fill)}, {"next", next},
                                                           {"loadSeconds", fb.loadSeconds}, {"watchSeconds", fb.watchSeconds},
                                                           {"revenue", fb.revenue}, {"failNextShow", fb.failNextShow}};
        }
        nets_[AdNetworkName(n)] = {{"initSeconds", b.initSeconds}, {"answersInit", b.answersInit},
                                   {"threading", ThreadingName(b.threading)}, {"formats", fs}};
    }
    // These fields have to follow the loop, which assigns each network's object whole and would
    // drop anything set earlier.
    nets_["admob"]["initialized"] = networks.admobSandbox()->initialized();
    nets_["admob"]["eventsOnMainThread"] = networks.admobSandbox()->raiseAdEventsOnMainThread();
    nets_["max"]["initialized"] = networks.maxSandbox()->IsInitialized();
    answer["networks"] = std::move(nets_);
    auto dd = core.display();
    answer["rewardOrder"] = RewardOrderName(dd.rewardOrder);
    answer["rewardDelaySeconds"] = dd.rewardDelaySeconds;
    answer["closeDelaySeconds"] = dd.closeDelaySeconds;
    answer["autoClose"] = dd.autoClose;
    // Read after the click and close above, so it describes what they left on screen.
    if (auto fsv = core.fullScreen()) {
        answer["fullScreen"] = {{"network", AdNetworkName(fsv->network)}, {"format", AdFormatName(fsv->format)},
                                {"adUnitId", fsv->adUnitId}, {"seconds", core.now() - fsv->shownAt},
                                {"watchSeconds", fsv->watchSeconds}, {"closeVisible", core.closeControlVisible()}};
    } else {
        answer["fullScreen"] = nullptr;
    }
    json banners = json::array();
    for (const auto& b : core.banners()) banners.push_back(BannerJson(b));
    answer["banners"] = std::move(banners);
    // AdMob rewards are counted when the reward notice runs, not when the ad closes, so a close
    // made by this request may not show in `rewards` yet.
    auto c = core.counters();
    answer["counters"] = {{"loads", c.loads}, {"shows", c.shows}, {"clicks", c.clicks}, {"closes", c.closes},
                          {"rewards", c.rewards}, {"debuggerOpened", c.debuggerOpened}};
}

}  // namespace sky::sdk
