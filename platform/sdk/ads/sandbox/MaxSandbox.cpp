/*
 * Plays the MAX ad network on top of the shared AdSandbox. Load schedules a step that records the
 * result per format and ad unit, Show puts a ready ad on the shared stage, and the stage's hooks
 * turn clicks and closes into notices. Banners and MRECs skip that readiness record: CreateView
 * registers them with the core and starts their load itself. Results leave through Deliver, called
 * without m_mutex held because a handler may run on the spot and call back in. The object must be
 * owned by a shared_ptr, since steps and notices rely on shared_from_this.
 */
#include "platform/sdk/ads/sandbox/MaxSandbox.h"

namespace sky::sdk {

MaxSandbox::MaxSandbox(std::shared_ptr<AdSandbox> core) : m_core(std::move(core)) {}

void MaxSandbox::Deliver(std::function<void()> notice) {
    // The notice refers to this network's notice lists; keep them alive until it has run.
    auto keep = shared_from_this();
    // The threading mode is read for each notice, so a change through SetBehaviour applies from
    // the next notice on.
    m_core->context().worker->Run(m_core->behaviour(AdNetwork::Max).threading,
                                  [keep, notice = std::move(notice)] { notice(); });
}

max::ErrorInfo MaxSandbox::LoadError(LoadOutcome outcome) {
    max::ErrorInfo e;
    switch (outcome) {
        case LoadOutcome::NoFill: e.Code = max::ErrorCode::NoFill; e.Message = "No Fill"; break;
        case LoadOutcome::NetworkError: e.Code = max::ErrorCode::NoNetwork; e.Message = "No network connection"; break;
        case LoadOutcome::InvalidAdUnit: e.Code = max::ErrorCode::InvalidAdUnitId; e.Message = "Invalid ad unit id"; break;
        // Fill is no failure; the case completes the switch, and the load steps ask for an error
        // just when the outcome is something else.
        case LoadOutcome::Fill: e.Code = max::ErrorCode::Unspecified; e.Message = "Unspecified error"; break;
    }
    return e;
}

const char* MaxSandbox::FormatLabel(AdFormat f) {
    switch (f) {
        case AdFormat::Interstitial: return "INTER";
        case AdFormat::Rewarded: return "REWARDED";
        case AdFormat::AppOpen: return "APPOPEN";
        case AdFormat::Banner: return "BANNER";
        case AdFormat::MRec: return "MREC";
    }
    return "";
}

// Returns a reference to a member, so whoever keeps it must also keep this object alive. The
// notices do so through Deliver, the stored hooks by locking their weak pointer first.
max::AdNotices& MaxSandbox::Notices(AdFormat f) {
    switch (f) {
        case AdFormat::Interstitial: return Interstitial;
        case AdFormat::Rewarded: return Rewarded;
        case AdFormat::AppOpen: return AppOpen;
        case AdFormat::Banner: return Banner;
        case AdFormat::MRec: return MRec;
    }
    return Interstitial;
}

max::AdInfo MaxSandbox::Info(AdFormat f, const std::string& adUnitId, double revenue) const {
    max::AdInfo info;
    info.AdUnitIdentifier = adUnitId;
    info.AdFormat = FormatLabel(f);
    info.NetworkName = "AppLovin";
    info.NetworkPlacement = "sandbox";
    info.CreativeIdentifier = "sandbox-creative";
    info.Revenue = revenue;
    return info;
}

// The setters only record values. The key is looked at when the initialisation step runs, so one
// set after InitializeSdk but before the delay is over still counts.
void MaxSandbox::SetSdkKey(const std::string& k) { std::lock_guard l(m_mutex); m_privacy.sdkKey = k; }
void MaxSandbox::SetHasUserConsent(bool c) { std::lock_guard l(m_mutex); m_privacy.hasUserConsent = c; }
void MaxSandbox::SetUserId(const std::string& id) { std::lock_guard l(m_mutex); m_privacy.userId = id; }
void MaxSandbox::SetIsAgeRestrictedUser(bool r) { std::lock_guard l(m_mutex); m_privacy.ageRestricted = r; }
void MaxSandbox::SetDoNotSell(bool d) { std::lock_guard l(m_mutex); m_privacy.doNotSell = d; }
MaxSandbox::Privacy MaxSandbox::privacy() const { std::lock_guard l(m_mutex); return m_privacy; }
int MaxSandbox::loadRequests(AdFormat f) const { std::lock_guard l(m_mutex); return m_loadRequests[static_cast<size_t>(f)]; }
int MaxSandbox::initializeCalls() const { std::lock_guard l(m_mutex); return m_initCalls; }
bool MaxSandbox::IsInitialized() const { std::lock_guard l(m_mutex); return m_initialized; }

// Counts the call even when the network is set not to answer; in that case no step is scheduled,
// IsInitialized stays as it was and no notice comes. Each answered call raises its own notice.
void MaxSandbox::InitializeSdk() {
    {
        std::lock_guard l(m_mutex);
        ++m_initCalls;
    }
    auto b = m_core->behaviour(AdNetwork::Max);
    if (!b.answersInit) return;
    // Steps capture a weak pointer because the core stores them and this object owns a share of
    // the core; a strong one would tie the two together until the step ran. If this object is gone
    // by then, the step does nothing.
    std::weak_ptr<MaxSandbox> weak = shared_from_this();
    m_core->After(b.initSeconds, [weak] {
        auto self = weak.lock();
        if (!self) return;
        max::SdkConfiguration config;
        {
            std::lock_guard l(self->m_mutex);
            self->m_initialized = true;
            // Without a key the real SDK refuses to start; the sandbox says so and goes on.
            if (self->m_privacy.sdkKey.empty())
                self->m_core->context().console->Warning("MAX sandbox: initialised without an SDK key");
        }
        // Sent after the flag is set and the lock released, so a handler that asks IsInitialized
        // gets true.
        self->Deliver([self, config] { self->OnSdkInitializedEvent.Raise(config); });
    });
}

void MaxSandbox::ShowMediationDebugger() {
    m_core->Count([](AdSandbox::Counters& c) { ++c.debuggerOpened; });
    m_core->context().console->Log("MAX sandbox: mediation debugger opened");
}

// Moves a unit from idle to loading, and after loadSeconds to ready or back to idle. The request
// counter rises for ignored calls too. The delay is fixed at the request, but the outcome is taken
// when the step runs, so results scripted during the wait still apply.
void MaxSandbox::Load(AdFormat f, const std::string& adUnitId) {
    {
        std::lock_guard l(m_mutex);
        ++m_loadRequests[static_cast<size_t>(f)];
        Unit& u = m_units[{f, adUnitId}];
        // MAX ignores a load for a unit that is loading or holds a ready ad.
        if (u.loading || (u.ready && !(f == AdFormat::AppOpen && m_core->utcNow() - u.loadedAt >= kAppOpenAdLifetime))) return;
        u.loading = true;
        u.ready = false;
    }
    auto fb = m_core->behaviour(AdNetwork::Max).format(f);
    std::weak_ptr<MaxSandbox> weak = shared_from_this();
    m_core->After(fb.loadSeconds, [weak, f, adUnitId] {
        auto self = weak.lock();
        if (!self) return;
        LoadOutcome outcome = self->m_core->TakeLoadOutcome(AdNetwork::Max, f);
        // Checked after the outcome is taken, so a load with an empty unit id still uses up a
        // scripted result and counts as a load.
        if (adUnitId.empty()) outcome = LoadOutcome::InvalidAdUnit;
        {
            std::lock_guard l(self->m_mutex);
            Unit& u = self->m_units[{f, adUnitId}];
            // The state is settled before the notice goes out: a handler for a failed load can
            // call Load again at once, and one for a loaded ad finds IsReady true.
            u.loading = false;
            u.ready = outcome == LoadOutcome::Fill;
            u.loadedAt = self->m_core->utcNow();
        }
        max::AdNotices& n = self->Notices(f);
        if (outcome != LoadOutcome::Fill) {
            auto error = LoadError(outcome);
            self->Deliver([&n, adUnitId, error] { n.OnAdLoadFailedEvent.Raise(adUnitId, error); });
        } else {
            auto info = self->Info(f, adUnitId, 0);
            self->Deliver([&n, adUnitId, info] { n.OnAdLoadedEvent.Raise(adUnitId, info); });
        }
    });
}

bool MaxSandbox::IsReady(AdFormat f, const std::string& adUnitId) {
    std::lock_guard l(m_mutex);
    // Looks up without inserting, so asking about an unknown unit leaves no entry behind.
    auto it = m_units.find({f, adUnitId});
    if (it == m_units.end() || !it->second.ready) return false;
    return f != AdFormat::AppOpen || m_core->utcNow() - it->second.loadedAt < kAppOpenAdLifetime;
}

// Checks readiness first, then the scripted failure, then the stage, so a unit that is not ready
// does not use up the failure. All three refusals arrive as display-failed notices with the same
// code and differ in their message. A refused show does not clear `ready`, so the ad can be tried
// again.
void MaxSandbox::Show(AdFormat f, const std::string& adUnitId, const std::optional<std::string>& placement) {
    max::AdNotices& n = Notices(f);
    auto fb = m_core->behaviour(AdNetwork::Max).format(f);
    auto info = Info(f, adUnitId, fb.revenue);
    // Set before `info` is copied into the lambdas below, so the failure, click, reward and close
    // notices carry the placement too.
    info.Placement = placement.value_or("");
    auto fail = [this, &n, adUnitId, info](std::string message) {
        max::ErrorInfo e;
        e.Code = max::ErrorCode::AdDisplayFailed;
        e.Message = std::move(message);
        Deliver([&n, adUnitId, e, info] { n.OnAdDisplayFailedEvent.Raise(adUnitId, e, info); });
    };
    if (!IsReady(f, adUnitId)) return fail("Ad not ready");
    if (m_core->TakeShowFailure(AdNetwork::Max, f)) return fail("Failed to display ad");
    std::weak_ptr<MaxSandbox> weak = shared_from_this();
    FullScreenAdView view;
    view.network = AdNetwork::Max;
    view.format = f;
    view.adUnitId = adUnitId;
    view.watchSeconds = fb.watchSeconds;
    AdSandbox::FullScreenHooks hooks;
    hooks.clicked = [weak, &n, adUnitId, info] {
        if (auto self = weak.lock()) self->Deliver([&n, adUnitId, info] { n.OnAdClickedEvent.Raise(adUnitId, info); });
    };
    hooks.closed = [weak, f, &n, adUnitId, info](bool watched) {
        auto self = weak.lock();
        if (!self) return;
        // The reward order is read at the close, so a change made while the ad plays applies to
        // it.
        auto display = self->m_core->display();
        bool rewarded = watched && f == AdFormat::Rewarded;
        // Weak again, because with AfterClose this lambda waits in the core's step list. The
        // reward is counted when granted, not when the ad closes.
        auto grant = [weak, &n, adUnitId, info] {
            auto s = weak.lock();
            if (!s) return;
            s->m_core->Count([](AdSandbox::Counters& c) { ++c.rewards; });
            s->Deliver([&n, adUnitId, info] { n.OnAdReceivedRewardEvent.Raise(adUnitId, max::Reward{}, info); });
        };
        if (rewarded && display.rewardOrder == RewardOrder::BeforeClose) grant();
        self->Deliver([&n, adUnitId, info] { n.OnAdHiddenEvent.Raise(adUnitId, info); });
        // With the default delay the reward follows 0.1 seconds after the hidden notice, so a game
        // that settles the result on hidden alone would miss it.
        if (rewarded && display.rewardOrder == RewardOrder::AfterClose) self->m_core->After(display.rewardDelaySeconds, grant);
    };
    if (!m_core->BeginFullScreen(view, std::move(hooks))) return fail("Another ad is already showing");
    {
        std::lock_guard l(m_mutex);
        // The ad is spent only once it is on stage. From here on Load accepts the unit again, even
        // while this ad is still showing.
        m_units[{f, adUnitId}].ready = false;
    }
    // Both events travel in one notice, so displayed comes before revenue paid on whichever thread
    // runs it.
    Deliver([&n, adUnitId, info] {
        n.OnAdDisplayedEvent.Raise(adUnitId, info);
        n.OnAdRevenuePaidEvent.Raise(adUnitId, info);
    });
}

void MaxSandbox::CreateView(AdFormat f, const std::string& adUnitId, int position) {
    // Creating a unit's view again replaces the old one, as a second create call does on MAX.
    DestroyView(f, adUnitId);
    BannerAdView view;
    view.network = AdNetwork::Max;
    view.format = f;
    view.adUnitId = adUnitId;
    view.position = position;
    // The view starts hidden and becomes visible once it is both loaded and shown, in either
    // order.
    view.shown = false;
    if (f == AdFormat::MRec) {
        view.width = 300;
        view.height = 250;
    }
    uint64_t id = m_core->AddBanner(view);
    {
        std::lock_guard l(m_mutex);
        m_views[{f, adUnitId}] = id;
    }
    std::weak_ptr<MaxSandbox> weak = shared_from_this();
    max::AdNotices& n = Notices(f);
    auto info = Info(f, adUnitId, 0);
    // The hook stays in the core as long as the banner does, so a strong pointer here would keep
    // this object and the core alive together.
    m_core->SetBannerClickHook(id, [weak, &n, adUnitId, info] {
        if (auto self = weak.lock()) self->Deliver([&n, adUnitId, info] { n.OnAdClickedEvent.Raise(adUnitId, info); });
    });
    LoadView(f, adUnitId, id);
}

// Loads one particular view, named by its core id and not just by its ad unit, so a step left over
// from a replaced view cannot mark the new one as loaded.
void MaxSandbox::LoadView(AdFormat f, const std::string& adUnitId, uint64_t id) {
    auto fb = m_core->behaviour(AdNetwork::Max).format(f);
    std::weak_ptr<MaxSandbox> weak = shared_from_this();
    m_core->After(fb.loadSeconds, [weak, f, adUnitId, id, fb] {
        auto self = weak.lock();
        // A view destroyed or replaced during the wait ends here, without a notice and without
        // using up a scripted result. After two quick creates of one unit, only the second
        // reports.
        if (!self || !self->m_core->banner(id)) return;
        LoadOutcome outcome = self->m_core->TakeLoadOutcome(AdNetwork::Max, f);
        if (adUnitId.empty()) outcome = LoadOutcome::InvalidAdUnit;
        max::AdNotices& n = self->Notices(f);
        if (outcome != LoadOutcome::Fill) {
            auto error = LoadError(outcome);
            self->Deliver([&n, adUnitId, error] { n.OnAdLoadFailedEvent.Raise(adUnitId, error); });
            // The view stays registered but unloaded, and this step schedules no further try.
            return;
        }
        self->m_core->UpdateBanner(id, [&](BannerAdView& b) {
            b.loaded = true;
            if (f == AdFormat::Banner) {
                auto it = b.extras.find("adaptive_banner");
                // Extras are read as the load completes, so adaptive_banner must be set before
                // then, and to exactly "true". On a 1280 by 720 screen the banner becomes 1280 by
                // 90, otherwise 320 by 50. A later change of the extra or the screen does not
                // resize it here.
                b.adaptive = it != b.extras.end() && it->second == "true";
                b.width = b.adaptive ? self->m_core->screenWidth() : 320;
                b.height = b.adaptive ? self->m_core->AdaptiveBannerHeight() : 50;
            }
        });
        auto info = self->Info(f, adUnitId, fb.revenue);
        self->Deliver([&n, adUnitId, info] {
            n.OnAdLoadedEvent.Raise(adUnitId, info);
            n.OnAdRevenuePaidEvent.Raise(adUnitId, info);
        });
    });
}

void MaxSandbox::CreateBanner(const std::string& adUnitId, max::BannerPosition position) {
    // The core keeps the position as a plain int, so its meaning depends on the view's network and
    // format.
    CreateView(AdFormat::Banner, adUnitId, static_cast<int>(position));
}
void MaxSandbox::CreateMRec(const std::string& adUnitId, max::AdViewPosition position) {
    CreateView(AdFormat::MRec, adUnitId, static_cast<int>(position));
}

// Needs an existing view; for an unknown unit the call is dropped, not remembered. Creating the
// view again starts from a fresh BannerAdView, so colour and extras have to be set anew.
void MaxSandbox::SetBannerBackgroundColor(const std::string& adUnitId, const Color& color) {
    uint64_t id;
    {
        std::lock_guard l(m_mutex);
        auto it = m_views.find({AdFormat::Banner, adUnitId});
        if (it == m_views.end()) return;
        id = it->second;
    }
    // The id was copied out so that m_mutex is free before the core's lock is taken. Should the
    // view vanish in between, UpdateBanner finds no match and does nothing.
    m_core->UpdateBanner(id, [color](BannerAdView& b) { b.background = color; });
}

void MaxSandbox::SetBannerExtraParameter(const std::string& adUnitId, const std::string& key, const std::string& value) {
    uint64_t id;
    {
        std::lock_guard l(m_mutex);
        auto it = m_views.find({AdFormat::Banner, adUnitId});
        if (it == m_views.end()) return;
        id = it->second;
    }
    m_core->UpdateBanner(id, [&](BannerAdView& b) { b.extras[key] = value; });
}

void MaxSandbox::SetViewShown(AdFormat f, const std::string& adUnitId, bool shown) {
    uint64_t id;
    {
        std::lock_guard l(m_mutex);
        auto it = m_views.find({f, adUnitId});
        if (it == m_views.end()) return;
        id = it->second;
    }
    // Works before the load has finished: the flag is kept, and the view appears as soon as it is
    // loaded.
    m_core->UpdateBanner(id, [shown](BannerAdView& b) { b.shown = shown; });
}

// Forgets the unit first, then removes the banner together with its click hook. A load still
// pending finds the banner gone and stops. Destroying an unknown unit does nothing, which lets
// CreateView call this every time.
void MaxSandbox::DestroyView(AdFormat f, const std::string& adUnitId) {
    uint64_t id;
    {
        std::lock_guard l(m_mutex);
        auto it = m_views.find({f, adUnitId});
        if (it == m_views.end()) return;
        id = it->second;
        m_views.erase(it);
    }
    m_core->RemoveBanner(id);
}

}  // namespace sky::sdk
