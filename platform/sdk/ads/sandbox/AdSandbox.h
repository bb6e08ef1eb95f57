#pragma once
// What the two sandbox ad networks share: how they behave (load times, fill, failures, how long
// a full-screen ad plays, when its close control appears, the order of the reward and close
// notices), the one full-screen ad that can be on screen, the banners and MRECs on screen, and
// the timer that runs their delayed steps.
//
// Time: load, initialisation and play times count the engine's real (unscaled) time, advanced
// by Tick once per frame; the 4-hour app-open expiry counts the library's UTC clock.
// Every call is made on the main thread; notices leave through each network's own delivery.
//
// Settings read at creation (all optional):
//   sandbox.ads.fill          "fill" (default), "nofill", "network", "invalid"
//   sandbox.ads.loadSeconds   seconds a load takes (default 1)
//   sandbox.ads.initSeconds   seconds an SDK initialisation takes (default 0.5)
//   sandbox.ads.rewardOrder   "beforeClose" (default) or "afterClose"
//   sandbox.ads.autoClose     1: a full-screen ad closes itself once played (default headless),
//                             0: it waits for its close control (default in a window)
//   sandbox.ads.closeDelaySeconds  seconds until the close control appears (default 3)
#include "platform/core/Math.h"
#include "platform/sdk/AdTypes.h"
#include "platform/sdk/Clock.h"
#include "platform/sdk/sandbox/SandboxContext.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sky::sdk {

enum class AdNetwork { AdMob, Max };
enum class AdFormat { Interstitial, Rewarded, AppOpen, Banner, MRec };
enum class LoadOutcome { Fill, NoFill, NetworkError, InvalidAdUnit };
enum class RewardOrder { BeforeClose, AfterClose };

inline constexpr size_t kAdFormatCount = 5;
const char* AdNetworkName(AdNetwork n);       // "admob", "max"
const char* AdFormatName(AdFormat f);         // "interstitial", "rewarded", "appopen", "banner", "mrec"
const char* LoadOutcomeName(LoadOutcome o);   // "fill", "nofill", "network", "invalid"
const char* RewardOrderName(RewardOrder o);   // "beforeClose", "afterClose"
std::optional<AdNetwork> ParseAdNetwork(std::string_view s);
std::optional<AdFormat> ParseAdFormat(std::string_view s);
std::optional<LoadOutcome> ParseLoadOutcome(std::string_view s);
std::optional<RewardOrder> ParseRewardOrder(std::string_view s);

// How long a loaded app-open ad stays showable.
inline constexpr std::chrono::hours kAppOpenAdLifetime{4};

struct AdFormatBehaviour {
    // Real seconds from a load request to its result.
    double loadSeconds = 1;
    // Result of every load, unless `next` holds scripted results (taken first, one per load).
    LoadOutcome fill = LoadOutcome::Fill;
    std::deque<LoadOutcome> next;
    // The next show of this kind fails to present.
    bool failNextShow = false;
    // Real seconds a full-screen ad plays before it has been watched to the end.
    double watchSeconds = 5;
    // USD paid per impression.
    double revenue = 0.002;
};

struct AdNetworkBehaviour {
    double initSeconds = 0.5;
    // Whether a network answers initialisation at all (false: the SDK never reports).
    bool answersInit = true;
    Threading threading = Threading::Worker;
    std::array<AdFormatBehaviour, kAdFormatCount> formats;
    AdFormatBehaviour& format(AdFormat f) { return formats[static_cast<size_t>(f)]; }
    const AdFormatBehaviour& format(AdFormat f) const { return formats[static_cast<size_t>(f)]; }
};

struct AdDisplayBehaviour {
    double closeDelaySeconds = 3;
    bool autoClose = true;
    RewardOrder rewardOrder = RewardOrder::BeforeClose;
    // Real seconds between the close and a reward that follows it.
    double rewardDelaySeconds = 0.1;
};

// The full-screen ad on screen, as the window draws it and the console reports it.
struct FullScreenAdView {
    AdNetwork network = AdNetwork::AdMob;
    AdFormat format = AdFormat::Interstitial;
    std::string adUnitId;
    double shownAt = 0;        // sandbox real time
    double closeDelaySeconds = 0;
    double watchSeconds = 0;
    uint64_t id = 0;
};

// One banner or MREC, loaded or not.
struct BannerAdView {
    uint64_t id = 0;
    AdNetwork network = AdNetwork::AdMob;
    AdFormat format = AdFormat::Banner;  // Banner or MRec
    std::string adUnitId;
    int position = 0;                    // admob::AdPosition or max::BannerPosition / AdViewPosition
    int width = 320, height = 50;        // density-independent pixels
    bool adaptive = false;
    bool loaded = false;
    bool shown = true;                   // AdMob views show on load; MAX ones on ShowBanner
    std::optional<Color> background;
    std::map<std::string, std::string> extras;
    bool visible() const { return loaded && shown; }
};

class AdSandbox {
public:
    explicit AdSandbox(SandboxContext ctx, bool headless);

    // Advances the sandbox to `now` (real seconds) and runs every step that is due.
    void Tick(double now);
    double now() const;
    UtcTime utcNow() const;
    void SetUtcClock(std::function<UtcTime()> clock);

    // Runs `step` once `delaySeconds` of real time have passed (at the latest Tick after).
    void After(double delaySeconds, std::function<void()> step);

    // Behaviour, per network; copies in and out so steering is atomic.
    AdNetworkBehaviour behaviour(AdNetwork n) const;
    void SetBehaviour(AdNetwork n, const AdNetworkBehaviour& b);
    AdDisplayBehaviour display() const;
    void SetDisplay(const AdDisplayBehaviour& d);
    // The next load result of a kind: the first scripted one, else the standing fill.
    LoadOutcome TakeLoadOutcome(AdNetwork n, AdFormat f);
    bool TakeShowFailure(AdNetwork n, AdFormat f);

    // Screen size in density-independent pixels (the window keeps it current).
    void SetScreenSize(int width, int height);
    int screenWidth() const;
    int screenHeight() const;
    // The anchored adaptive banner height for a width: 15% of the screen height, 50 to 90.
    int AdaptiveBannerHeight() const;

    // The full-screen stage. Begin fails (false) while another ad is on screen.
    struct FullScreenHooks {
        std::function<void()> clicked;
        // `watched`: played to its end before it closed.
        std::function<void(bool watched)> closed;
    };
    bool BeginFullScreen(FullScreenAdView view, FullScreenHooks hooks);
    std::optional<FullScreenAdView> fullScreen() const;
    // Whether the close control is showing (false when nothing is on screen).
    bool closeControlVisible() const;
    // Closes the ad on screen now, watched or not; false when nothing is on screen.
    bool CloseFullScreen();
    // A click on the ad on screen; false when nothing is on screen.
    bool ClickFullScreen();

    // Banners and MRECs.
    uint64_t AddBanner(BannerAdView view);
    void UpdateBanner(uint64_t id, const std::function<void(BannerAdView&)>& change);
    void RemoveBanner(uint64_t id);
    std::optional<BannerAdView> banner(uint64_t id) const;
    std::vector<BannerAdView> banners() const;
    // Click hooks of the banners (set by the network that owns them).
    void SetBannerClickHook(uint64_t id, std::function<void()> hook);
    // Clicks the first visible banner of the kind (any network); false when none is visible.
    bool ClickBanner(AdFormat format);
    // Clicks one banner or MREC; false when it is gone or not visible.
    bool ClickBanner(uint64_t id);

    // Counters for steering and checks.
    struct Counters {
        int loads = 0, shows = 0, clicks = 0, closes = 0, rewards = 0, debuggerOpened = 0;
    };
    Counters counters() const;
    void Count(const std::function<void(Counters&)>& change);

    const SandboxContext& context() const { return m_ctx; }

private:
    struct Step {
        double at;
        uint64_t seq;
        std::function<void()> run;
    };
    mutable std::recursive_mutex m_mutex;
    SandboxContext m_ctx;
    std::function<UtcTime()> m_utc;
    double m_now = 0;
    uint64_t m_seq = 0;
    uint64_t m_nextId = 1;
    std::vector<Step> m_steps;
    std::array<AdNetworkBehaviour, 2> m_behaviour;
    AdDisplayBehaviour m_display;
    int m_screenWidth = 1280, m_screenHeight = 720;
    std::optional<FullScreenAdView> m_fullScreen;
    FullScreenHooks m_hooks;
    std::vector<BannerAdView> m_banners;
    std::map<uint64_t, std::function<void()>> m_bannerClicks;
    Counters m_counters;
};

}  // namespace sky::sdk
