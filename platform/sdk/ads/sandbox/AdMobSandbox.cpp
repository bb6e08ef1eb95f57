/*
 * Imitates the AdMob network on top of the shared AdSandbox, which keeps the clock, the screen
 * state and the configured behaviour. A load waits on the core's timer, takes an outcome and hands
 * back an ad object or an error; showing that object registers hooks with the core, which calls
 * them on click and close. Notices to the game go through AdMobSandbox::Deliver, which picks the
 * thread. Ads and banners hold the network weakly and do nothing once it is gone. The network and
 * its ads must be owned by shared_ptr, since callbacks are built from shared_from_this.
 */
#include "platform/sdk/ads/sandbox/AdMobSandbox.h"

#include <cmath>

namespace sky::admob {
std::string ResponseInfo::ToString() const {
    return "{ \"Response ID\": \"" + responseId + "\", \"Mediation Adapter Class Name\": \"" + adapterClassName + "\" }";
}
}  // namespace sky::admob

namespace sky::sdk {

namespace {

// Also builds the load errors in LoadError. Codes are read per use: 3 is "No fill." for a load but
// "An ad is already showing." for a show.
admob::AdError ShowError(int code, std::string message) {
    admob::AdError e;
    e.code = code;
    e.message = std::move(message);
    return e;
}

// One full-screen ad object; Base is the AdMob kind it stands for.
template <class Base> class SandboxFullScreenAd final : public Base {
public:
    SandboxFullScreenAd(std::weak_ptr<AdMobSandbox> network, AdFormat format, std::string adUnitId, UtcTime loadedAt,
                        uint64_t serial)
        : m_network(std::move(network)), m_format(format), m_unit(std::move(adUnitId)), m_loadedAt(loadedAt),
          m_serial(serial) {}

    // Does not ask whether another ad is on screen, so Show can still fail after this returned
    // true.
    bool CanShowAd() const override {
        auto net = m_network.lock();
        return net && !m_destroyed && !m_shown && !Expired(*net);
    }
    // Only sets the flag that blocks later shows; an ad already on screen stays there.
    void Destroy() override { m_destroyed = true; }
    admob::ResponseInfo GetResponseInfo() const override {
        return {"sandbox-" + std::to_string(m_serial), "com.google.ads.mediation.admob.AdMobAdapter"};
    }
    const std::string& adUnitId() const override { return m_unit; }

    void Show() { ShowWithReward(nullptr); }
    // Neither overload is marked override, because each Base declares just one of the two.
    void Show(std::function<void(admob::Reward)> reward) { ShowWithReward(std::move(reward)); }

private:
    // Only app-open ads expire, and an age of exactly kAppOpenAdLifetime already counts as
    // expired.
    bool Expired(AdMobSandbox& net) const {
        return m_format == AdFormat::AppOpen && net.core().utcNow() - m_loadedAt >= kAppOpenAdLifetime;
    }

    // The notice may run after the game dropped its last pointer, so it holds `self` to keep the
    // ad and its event alive. The cast is needed because shared_from_this gives a pointer to Base.
    void Fail(AdMobSandbox& net, admob::AdError error) {
        auto self = std::static_pointer_cast<SandboxFullScreenAd>(this->shared_from_this());
        net.Deliver([self, error] { self->OnAdFullScreenContentFailed.Raise(error); });
    }

    void ShowWithReward(std::function<void(admob::Reward)> reward) {
        auto net = m_network.lock();
        if (!net) return;
        AdSandbox& core = net->core();
        if (m_destroyed) return Fail(*net, ShowError(1, "The ad has been destroyed."));
        if (m_shown) return Fail(*net, ShowError(1, "The ad has already been shown."));
        if (Expired(*net)) return Fail(*net, ShowError(1, "The ad has expired."));
        // Asked after the ad's own checks, so a destroyed, shown or expired ad does not touch the
        // configured show failure.
        if (core.TakeShowFailure(AdNetwork::AdMob, m_format)) return Fail(*net, ShowError(0, "Internal error: the ad failed to show."));
        auto self = std::static_pointer_cast<SandboxFullScreenAd>(this->shared_from_this());
        auto fb = core.behaviour(AdNetwork::AdMob).format(m_format);
        FullScreenAdView view;
        view.network = AdNetwork::AdMob;
        view.format = m_format;
        view.adUnitId = m_unit;
        view.watchSeconds = fb.watchSeconds;
        // The hooks go to the core, which the network itself holds; a strong network pointer in
        // them would form an ownership cycle. The ad is captured strongly instead, so it outlives
        // the game's pointer while it is on screen.
        std::weak_ptr<AdMobSandbox> weakNet = net;
        AdSandbox::FullScreenHooks hooks;
        hooks.clicked = [self, weakNet] {
            if (auto n = weakNet.lock()) n->Deliver([self] { self->OnAdClicked.Raise(); });
        };
        hooks.closed = [self, weakNet, reward](bool watched) {
            auto n = weakNet.lock();
            if (!n) return;
            auto display = n->core().display();
            // A reward needs both a watched ad and a callback, so an interstitial, shown with
            // nullptr, does not get one.
            bool rewarded = watched && reward;
            auto grant = [self, reward, weakNet] {
                if (auto n2 = weakNet.lock()) n2->core().Count([](AdSandbox::Counters& c) { ++c.rewards; });
                reward(admob::Reward{});
            };
            if (rewarded && display.rewardOrder == RewardOrder::BeforeClose) n->Deliver(grant);
            n->Deliver([self] { self->OnAdFullScreenContentClosed.Raise(); });
            // With AfterClose and a delay of 2 s, the closed notice is delivered at once and the
            // reward two seconds later on the core's timer; the game must not take the closed
            // notice as the last word on the reward.
            if (rewarded && display.rewardOrder == RewardOrder::AfterClose)
                n->core().After(display.rewardDelaySeconds, [weakNet, grant] {
                    if (auto n2 = weakNet.lock()) n2->Deliver(grant);
                });
        };
        // m_shown is set only once the core accepted the ad, so one refused because another is
        // showing can be shown later.
        if (!core.BeginFullScreen(view, std::move(hooks))) return Fail(*net, ShowError(3, "An ad is already showing."));
        m_shown = true;
        admob::AdValue paid;
        // AdMob values are in millionths of the currency unit: revenue 0.0125 becomes 12500.
        // Rounding keeps a product just under a whole number from losing one.
        paid.value = static_cast<int64_t>(std::llround(fb.revenue * 1e6));
        net->Deliver([self] { self->OnAdFullScreenContentOpened.Raise(); });
        net->Deliver([self] { self->OnAdImpressionRecorded.Raise(); });
        net->Deliver([self, paid] { self->OnAdPaid.Raise(paid); });
    }

    std::weak_ptr<AdMobSandbox> m_network;
    AdFormat m_format;
    std::string m_unit;
    UtcTime m_loadedAt;
    uint64_t m_serial;
    bool m_destroyed = false;
    bool m_shown = false;
};

// The kinds differ only in their Show signature; these carry the shared_from_this base.
struct InterstitialBase : admob::InterstitialAd, std::enable_shared_from_this<InterstitialBase> {};
struct RewardedBase : admob::RewardedAd, std::enable_shared_from_this<RewardedBase> {};
struct AppOpenBase : admob::AppOpenAd, std::enable_shared_from_this<AppOpenBase> {};

// A handle on a banner whose visible state lives in the core under m_id. Dropping the last pointer
// removes the banner from the core, just as Destroy does.
class SandboxBannerView final : public admob::BannerView, public std::enable_shared_from_this<SandboxBannerView> {
public:
    SandboxBannerView(std::weak_ptr<AdMobSandbox> network, uint64_t id, AdFormat format, admob::AdSize size,
                      admob::AdPosition position)
        : m_network(std::move(network)), m_id(id), m_format(format), m_size(size), m_position(position) {}
    ~SandboxBannerView() override {
        if (auto n = m_network.lock()) n->core().RemoveBanner(m_id);
    }

    // Kept out of the constructor because shared_from_this works only once a shared_ptr owns the
    // object. The hook holds the view weakly; a strong pointer would keep the destructor from
    // running and the banner in the core.
    void Bind() {
        auto n = m_network.lock();
        if (!n) return;
        std::weak_ptr<SandboxBannerView> weak = shared_from_this();
        std::weak_ptr<AdMobSandbox> weakNet = n;
        n->core().SetBannerClickHook(m_id, [weak, weakNet] {
            auto self = weak.lock();
            auto net = weakNet.lock();
            if (!self || !net) return;
            // Raised within a single notice, so the three events keep this order on whichever
            // thread runs it.
            net->Deliver([self] {
                self->OnAdClicked.Raise();
                self->OnAdFullScreenContentOpened.Raise();
                self->OnAdFullScreenContentClosed.Raise();
            });
        });
    }

    void LoadAd(const admob::AdRequest&) override {
        auto n = m_network.lock();
        if (!n || m_destroyed) return;
        auto fb = n->core().behaviour(AdNetwork::AdMob).format(m_format);
        std::weak_ptr<SandboxBannerView> weak = shared_from_this();
        std::weak_ptr<AdMobSandbox> weakNet = n;
        // The delay and revenue are those at the time of the call, but the outcome is taken when
        // the delay ends, so a result queued meanwhile still counts. A view destroyed while
        // loading takes no outcome and raises nothing.
        n->core().After(fb.loadSeconds, [weak, weakNet, fb] {
            auto self = weak.lock();
            auto net = weakNet.lock();
            if (!self || !net || self->m_destroyed) return;
            LoadOutcome outcome = net->core().TakeLoadOutcome(AdNetwork::AdMob, self->m_format);
            if (outcome != LoadOutcome::Fill) {
                auto error = AdMobSandbox::LoadError(outcome);
                net->Deliver([self, error] { self->OnBannerAdLoadFailed.Raise(error); });
                return;
            }
            // Set before the notice goes out, so a handler finds the banner already marked as
            // loaded. A failed load leaves the flag as it was.
            net->core().UpdateBanner(self->m_id, [](BannerAdView& b) { b.loaded = true; });
            admob::AdValue paid;
            paid.value = static_cast<int64_t>(std::llround(fb.revenue * 1e6));
            net->Deliver([self, paid] {
                self->OnBannerAdLoaded.Raise();
                self->OnAdPaid.Raise(paid);
            });
        });
    }
    void Destroy() override {
        m_destroyed = true;
        if (auto n = m_network.lock()) n->core().RemoveBanner(m_id);
    }
    void Show() override { SetShown(true); }
    void Hide() override { SetShown(false); }
    admob::AdSize GetAdSize() const override { return m_size; }
    admob::AdPosition GetPosition() const override { return m_position; }

private:
    // Touches only `shown`, independently of `loaded`, so a Hide made while a load is running
    // still holds when it fills.
    void SetShown(bool shown) {
        if (auto n = m_network.lock()) n->core().UpdateBanner(m_id, [shown](BannerAdView& b) { b.shown = shown; });
    }
    std::weak_ptr<AdMobSandbox> m_network;
    uint64_t m_id;
    AdFormat m_format;
    admob::AdSize m_size;
    admob::AdPosition m_position;
    bool m_destroyed = false;
};

}  // namespace


AdMobSandbox::AdMobSandbox(std::shared_ptr<AdSandbox> core) : m_core(std::move(core)) {}

// The thread choice is read on each call, so a change affects only later notices. `keep` holds the
// network until the notice has run.
void AdMobSandbox::Deliver(std::function<void()> notice) {
    const SandboxContext& ctx = m_core->context();
    auto keep = shared_from_this();
    auto run = [keep, notice = std::move(notice)] { notice(); };
    if (m_mainThread) ctx.mainThread->Post(std::move(run));
    else ctx.worker->Run(m_core->behaviour(AdNetwork::AdMob).threading, std::move(run));
}

admob::LoadAdError AdMobSandbox::LoadError(LoadOutcome outcome) {
    switch (outcome) {
        case LoadOutcome::NoFill: return ShowError(3, "No fill.");
        case LoadOutcome::NetworkError: return ShowError(2, "Network error.");
        case LoadOutcome::InvalidAdUnit: return ShowError(1, "Invalid request: the ad unit ID is not valid.");
        // Callers pass only failures; Fill is listed to keep the switch complete and ends in the
        // internal error below.
        case LoadOutcome::Fill: break;
    }
    return ShowError(0, "Internal error.");
}

void AdMobSandbox::Initialize(std::function<void(admob::InitializationStatus)> onComplete) {
    ++m_initCalls;
    auto b = m_core->behaviour(AdNetwork::AdMob);
    // With answersInit off the call is counted but nothing follows: no callback, and m_initialized
    // is not set.
    if (!b.answersInit) return;
    std::weak_ptr<AdMobSandbox> weak = shared_from_this();
    m_core->After(b.initSeconds, [weak, onComplete] {
        auto self = weak.lock();
        if (!self) return;
        self->m_initialized = true;
        if (onComplete) self->Deliver([onComplete] { onComplete(admob::InitializationStatus{}); });
    });
}

template <class Ad, class Done> void AdMobSandbox::Load(AdFormat format, const std::string& adUnitId, Done done) {
    auto fb = m_core->behaviour(AdNetwork::AdMob).format(format);
    std::weak_ptr<AdMobSandbox> weak = shared_from_this();
    // Static inside a template, so each ad kind numbers its filled ads from 1 with its own
    // counter.
    static std::atomic<uint64_t> serial{0};
    m_core->After(fb.loadSeconds, [weak, format, adUnitId, done] {
        auto self = weak.lock();
        if (!self) return;
        LoadOutcome outcome = self->m_core->TakeLoadOutcome(AdNetwork::AdMob, format);
        // Overrides the outcome after it was taken, so a load with an empty id still uses up a
        // queued result.
        if (adUnitId.empty()) outcome = LoadOutcome::InvalidAdUnit;
        if (outcome != LoadOutcome::Fill) {
            auto error = LoadError(outcome);
            self->Deliver([done, error] { done(nullptr, error); });
            return;
        }
        // Stamped when the load fills, not when it was asked for, so an app-open ad's lifetime
        // excludes the load delay.
        auto ad = std::make_shared<Ad>(weak, format, adUnitId, self->m_core->utcNow(), ++serial);
        self->Deliver([done, ad] { done(ad, std::nullopt); });
    });
}

void AdMobSandbox::LoadInterstitialAd(const std::string& adUnitId, const admob::AdRequest&, InterstitialLoaded done) {
    Load<SandboxFullScreenAd<InterstitialBase>>(AdFormat::Interstitial, adUnitId, std::move(done));
}
void AdMobSandbox::LoadRewardedAd(const std::string& adUnitId, const admob::AdRequest&, RewardedLoaded done) {
    Load<SandboxFullScreenAd<RewardedBase>>(AdFormat::Rewarded, adUnitId, std::move(done));
}
void AdMobSandbox::LoadAppOpenAd(const std::string& adUnitId, const admob::AdRequest&, AppOpenLoaded done) {
    Load<SandboxFullScreenAd<AppOpenBase>>(AdFormat::AppOpen, adUnitId, std::move(done));
}

std::shared_ptr<admob::BannerView> AdMobSandbox::CreateBannerView(const std::string& adUnitId, admob::AdSize size,
                                                                  admob::AdPosition position) {
    bool mrec = size == admob::AdSize::MediumRectangle();
    BannerAdView view;
    view.network = AdNetwork::AdMob;
    view.format = mrec ? AdFormat::MRec : AdFormat::Banner;
    view.adUnitId = adUnitId;
    view.position = static_cast<int>(position);
    // A negative width stands for the full screen width: on a screen 411 wide the core gets 411,
    // while GetAdSize still answers the size as passed in.
    view.width = size.width < 0 ? m_core->screenWidth() : size.width;
    view.height = size.height;
    view.adaptive = size.adaptive;
    uint64_t id = m_core->AddBanner(view);
    auto banner = std::make_shared<SandboxBannerView>(weak_from_this(), id, view.format, size, position);
    // Has to follow make_shared, which sets up the weak pointer Bind uses.
    banner->Bind();
    return banner;
}

admob::AdSize AdMobSandbox::GetCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(int width) {
    admob::AdSize s;
    s.width = width == admob::kFullWidth ? m_core->screenWidth() : width;
    // The height comes from the core alone; the requested width does not change it.
    s.height = m_core->AdaptiveBannerHeight();
    s.adaptive = true;
    return s;
}

}  // namespace sky::sdk
