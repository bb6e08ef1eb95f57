/*
 * Holds the state the sandbox ad networks share: behaviour per network, a list of timed steps, one
 * full-screen stage, and the banners with their click hooks. A network schedules work with After;
 * Tick moves the clock forward and runs what is due, including the automatic close of a
 * full-screen ad. One recursive mutex guards all of it. Steps and hooks are taken out under the
 * lock and called after it is released, while the change callbacks of UpdateBanner and Count run
 * inside it. Time stands still between Ticks, so a delay counts from the latest one.
 */
#include "platform/sdk/ads/sandbox/AdSandbox.h"

#include <algorithm>
#include <cmath>

namespace sky::sdk {

namespace {
// The enum value is the index into these tables, so their order must follow the enum declarations
// in the header; a swapped entry would misname values and misread settings.
constexpr std::array<const char*, 2> kNetworks = {"admob", "max"};
constexpr std::array<const char*, kAdFormatCount> kFormats = {"interstitial", "rewarded", "appopen", "banner", "mrec"};
constexpr std::array<const char*, 4> kOutcomes = {"fill", "nofill", "network", "invalid"};
constexpr std::array<const char*, 2> kOrders = {"beforeClose", "afterClose"};

// Casts the index of an exact, case-sensitive match back to the enum: "network" is entry 2 of
// kOutcomes, hence LoadOutcome::NetworkError. Other text, such as "NoFill", gives nullopt and
// leaves the fallback to the caller.
template <class E, size_t N> std::optional<E> Parse(const std::array<const char*, N>& names, std::string_view s) {
    for (size_t i = 0; i < N; ++i)
        if (s == names[i]) return static_cast<E>(i);
    return std::nullopt;
}
}  // namespace

const char* AdNetworkName(AdNetwork n) { return kNetworks[static_cast<size_t>(n)]; }
const char* AdFormatName(AdFormat f) { return kFormats[static_cast<size_t>(f)]; }
const char* LoadOutcomeName(LoadOutcome o) { return kOutcomes[static_cast<size_t>(o)]; }
const char* RewardOrderName(RewardOrder o) { return kOrders[static_cast<size_t>(o)]; }
std::optional<AdNetwork> ParseAdNetwork(std::string_view s) { return Parse<AdNetwork>(kNetworks, s); }
std::optional<AdFormat> ParseAdFormat(std::string_view s) { return Parse<AdFormat>(kFormats, s); }
std::optional<LoadOutcome> ParseLoadOutcome(std::string_view s) { return Parse<LoadOutcome>(kOutcomes, s); }
std::optional<RewardOrder> ParseRewardOrder(std::string_view s) { return Parse<RewardOrder>(kOrders, s); }

AdSandbox::AdSandbox(SandboxContext ctx, bool headless) : m_ctx(std::move(ctx)) {
    auto clock = m_ctx.clock;
    // Without a clock in the context, UTC comes from the system clock. SetUtcClock can replace
    // either one later.
    m_utc = [clock] { return clock ? clock->Now() : std::chrono::system_clock::now(); };
    Settings& s = *m_ctx.settings;
    std::string fill = s.GetString("sandbox.ads.fill", "fill");
    auto outcome = ParseLoadOutcome(fill);
    if (!outcome) {
        m_ctx.console->Error("Ads sandbox: sandbox.ads.fill must be fill, nofill, network or invalid, not \"" + fill + "\"; using fill");
        outcome = LoadOutcome::Fill;
    }
    std::string order = s.GetString("sandbox.ads.rewardOrder", "beforeClose");
    auto ro = ParseRewardOrder(order);
    if (!ro) {
        m_ctx.console->Error("Ads sandbox: sandbox.ads.rewardOrder must be beforeClose or afterClose, not \"" + order +
                             "\"; using beforeClose");
        ro = RewardOrder::BeforeClose;
    }
    double load = std::max(0.0f, s.GetFloat("sandbox.ads.loadSeconds", 1.0f));
    double init = std::max(0.0f, s.GetFloat("sandbox.ads.initSeconds", 0.5f));
    // Both networks start with the same values, and SetBehaviour can steer them apart afterwards.
    // Negative times were raised to 0 above, which makes such a step due without waiting.
    for (auto& b : m_behaviour) {
        b.initSeconds = init;
        b.threading = m_ctx.threading;
        for (size_t f = 0; f < kAdFormatCount; ++f) {
            auto& fb = b.formats[f];
            fb.loadSeconds = load;
            fb.fill = *outcome;
            switch (static_cast<AdFormat>(f)) {
                case AdFormat::Rewarded: fb.watchSeconds = 10; fb.revenue = 0.01; break;
                case AdFormat::AppOpen: fb.watchSeconds = 5; fb.revenue = 0.004; break;
                case AdFormat::Banner: fb.revenue = 0.0002; break;
                case AdFormat::MRec: fb.revenue = 0.0005; break;
                // Keeps the struct's defaults: 5 seconds to watch and 0.002 USD per impression.
                case AdFormat::Interstitial: break;
            }
        }
    }
    m_display.rewardOrder = *ro;
    m_display.autoClose = s.GetInt("sandbox.ads.autoClose", headless ? 1 : 0) != 0;
    m_display.closeDelaySeconds = std::max(0.0f, s.GetFloat("sandbox.ads.closeDelaySeconds", 3.0f));
}

void AdSandbox::Tick(double now) {
    // Steps may schedule more steps or call back in; run the due ones outside the list.
    for (;;) {
        std::function<void()> run;
        {
            std::lock_guard lock(m_mutex);
            // The clock never runs backwards; a smaller `now` leaves m_now where it was.
            m_now = std::max(m_now, now);
            auto due = std::min_element(m_steps.begin(), m_steps.end(), [](const Step& a, const Step& b) {
                return a.at != b.at ? a.at < b.at : a.seq < b.seq;
            });
            if (due == m_steps.end() || due->at > m_now) return;
            // Taken out and erased before it runs, because the step may call After, and growing
            // m_steps would invalidate `due`.
            run = std::move(due->run);
            m_steps.erase(due);
        }
        run();
    }
}

double AdSandbox::now() const {
    std::lock_guard lock(m_mutex);
    return m_now;
}
UtcTime AdSandbox::utcNow() const {
    std::lock_guard lock(m_mutex);
    return m_utc();
}
// The function must be callable, as utcNow invokes it unchecked and with the mutex held.
void AdSandbox::SetUtcClock(std::function<UtcTime()> clock) {
    std::lock_guard lock(m_mutex);
    m_utc = std::move(clock);
}

void AdSandbox::After(double delaySeconds, std::function<void()> step) {
    std::lock_guard lock(m_mutex);
    m_steps.push_back(Step{m_now + std::max(0.0, delaySeconds), m_seq++, std::move(step)});
}

AdNetworkBehaviour AdSandbox::behaviour(AdNetwork n) const {
    std::lock_guard lock(m_mutex);
    return m_behaviour[static_cast<size_t>(n)];
}
// Replaces the whole entry, including the scripted results in `next` and a pending failNextShow.
// To change one value, edit the copy from behaviour() and write it back.
void AdSandbox::SetBehaviour(AdNetwork n, const AdNetworkBehaviour& b) {
    std::lock_guard lock(m_mutex);
    m_behaviour[static_cast<size_t>(n)] = b;
}
AdDisplayBehaviour AdSandbox::display() const {
    std::lock_guard lock(m_mutex);
    return m_display;
}
void AdSandbox::SetDisplay(const AdDisplayBehaviour& d) {
    std::lock_guard lock(m_mutex);
    m_display = d;
}

// Uses up one scripted result per call, so a load must ask just once. With next = {NoFill, Fill}
// and fill = NetworkError, three calls give NoFill, Fill, NetworkError. Scripted or not, each call
// counts as a load.
LoadOutcome AdSandbox::TakeLoadOutcome(AdNetwork n, AdFormat f) {
    std::lock_guard lock(m_mutex);
    auto& fb = m_behaviour[static_cast<size_t>(n)].format(f);
    ++m_counters.loads;
    if (fb.next.empty()) return fb.fill;
    LoadOutcome o = fb.next.front();
    fb.next.pop_front();
    return o;
}

bool AdSandbox::TakeShowFailure(AdNetwork n, AdFormat f) {
    std::lock_guard lock(m_mutex);
    auto& fb = m_behaviour[static_cast<size_t>(n)].format(f);
    // Reads and clears the flag together, so one request to fail spoils one show.
    return std::exchange(fb.failNextShow, false);
}

void AdSandbox::SetScreenSize(int width, int height) {
    std::lock_guard lock(m_mutex);
    // Each side is judged alone: a zero or negative value keeps the previous size of that side.
    if (width > 0) m_screenWidth = width;
    if (height > 0) m_screenHeight = height;
}
int AdSandbox::screenWidth() const {
    std::lock_guard lock(m_mutex);
    return m_screenWidth;
}
int AdSandbox::screenHeight() const {
    std::lock_guard lock(m_mutex);
    return m_screenHeight;
}
int AdSandbox::AdaptiveBannerHeight() const {
    std::lock_guard lock(m_mutex);
    // A height of 720 gives 108, cut to 90; 480 gives 72; 300 gives 45, raised to 50.
    return std::clamp(static_cast<int>(std::lround(m_screenHeight * 0.15)), 50, 90);
}

// Claims the stage for one ad. The id, start time and close delay are filled in here over whatever
// the caller set, while watchSeconds is the caller's own. A refused call leaves the ad on screen
// and its hooks untouched.
bool AdSandbox::BeginFullScreen(FullScreenAdView view, FullScreenHooks hooks) {
    uint64_t id;
    double watch;
    {
        std::lock_guard lock(m_mutex);
        if (m_fullScreen) return false;
        view.id = id = m_nextId++;
        view.shownAt = m_now;
        view.closeDelaySeconds = m_display.closeDelaySeconds;
        watch = view.watchSeconds;
        m_fullScreen = std::move(view);
        m_hooks = std::move(hooks);
        ++m_counters.shows;
    }
    After(watch, [this, id] {
        bool close;
        {
            std::lock_guard lock(m_mutex);
            // The id check keeps this timer off a later ad: if ad 1 was closed early and ad 2 is
            // on stage when ad 1's time is up, the ids differ and nothing closes. autoClose is
            // read now, so a change made while the ad plays counts.
            close = m_display.autoClose && m_fullScreen && m_fullScreen->id == id;
        }
        if (close) CloseFullScreen();
    });
    return true;
}

std::optional<FullScreenAdView> AdSandbox::fullScreen() const {
    std::lock_guard lock(m_mutex);
    return m_fullScreen;
}

bool AdSandbox::closeControlVisible() const {
    std::lock_guard lock(m_mutex);
    // Uses the delay copied into the view at the start, so SetDisplay does not move the control of
    // an ad already showing.
    return m_fullScreen && m_now - m_fullScreen->shownAt >= m_fullScreen->closeDelaySeconds;
}

bool AdSandbox::CloseFullScreen() {
    std::function<void(bool)> closed;
    bool watched;
    {
        std::lock_guard lock(m_mutex);
        if (!m_fullScreen) return false;
        // An ad shown at 5.0 with 10 seconds to watch counts as watched from 15.0 on; closed at
        // 14.9 it does not.
        watched = m_now - m_fullScreen->shownAt >= m_fullScreen->watchSeconds;
        closed = std::move(m_hooks.closed);
        m_hooks = {};
        // The stage is emptied before the hook runs, so a notice handler reached from it can
        // already begin the next ad.
        m_fullScreen.reset();
        ++m_counters.closes;
    }
    if (closed) closed(watched);
    return true;
}

bool AdSandbox::ClickFullScreen() {
    std::function<void()> clicked;
    {
        std::lock_guard lock(m_mutex);
        if (!m_fullScreen) return false;
        // Copied, not moved: the ad stays on stage and can be clicked again.
        clicked = m_hooks.clicked;
        ++m_counters.clicks;
    }
    if (clicked) clicked();
    return true;
}

uint64_t AdSandbox::AddBanner(BannerAdView view) {
    std::lock_guard lock(m_mutex);
    // Banners and full-screen ads draw ids from one counter that starts at 1, so an id is not
    // reused after removal and 0 stands for no entry.
    view.id = m_nextId++;
    m_banners.push_back(std::move(view));
    return m_banners.back().id;
}

// Runs `change` with the mutex held. It may call getters such as screenWidth, because the mutex is
// recursive, but it must not add or remove banners, which would break the loop. An unknown id
// changes nothing.
void AdSandbox::UpdateBanner(uint64_t id, const std::function<void(BannerAdView&)>& change) {
    std::lock_guard lock(m_mutex);
    for (auto& b : m_banners)
        if (b.id == id) change(b);
}

void AdSandbox::RemoveBanner(uint64_t id) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_banners, [id](const BannerAdView& b) { return b.id == id; });
    m_bannerClicks.erase(id);
}

std::optional<BannerAdView> AdSandbox::banner(uint64_t id) const {
    std::lock_guard lock(m_mutex);
    for (const auto& b : m_banners)
        if (b.id == id) return b;
    return std::nullopt;
}

std::vector<BannerAdView> AdSandbox::banners() const {
    std::lock_guard lock(m_mutex);
    return m_banners;
}

void AdSandbox::SetBannerClickHook(uint64_t id, std::function<void()> hook) {
    std::lock_guard lock(m_mutex);
    m_bannerClicks[id] = std::move(hook);
}

// Searches in the order the banners were added and passes over those not loaded or not shown. The
// hook is copied so that it can run unlocked, even if it removes its own banner.
bool AdSandbox::ClickBanner(AdFormat format) {
    std::function<void()> hook;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& b : m_banners) {
            if (b.format != format || !b.visible()) continue;
            auto it = m_bannerClicks.find(b.id);
            if (it != m_bannerClicks.end()) hook = it->second;
            ++m_counters.clicks;
            break;
        }
        if (!hook) return false;
    }
    hook();
    return true;
}

bool AdSandbox::ClickBanner(uint64_t id) {
    std::function<void()> hook;
    {
        std::lock_guard lock(m_mutex);
        auto b = std::find_if(m_banners.begin(), m_banners.end(), [id](const BannerAdView& v) { return v.id == id; });
        if (b == m_banners.end() || !b->visible()) return false;
        auto it = m_bannerClicks.find(id);
        // A banner without a hook refuses the click before it is counted.
        if (it == m_bannerClicks.end() || !it->second) return false;
        hook = it->second;
        ++m_counters.clicks;
    }
    hook();
    return true;
}

AdSandbox::Counters AdSandbox::counters() const {
    std::lock_guard lock(m_mutex);
    return m_counters;
}
void AdSandbox::Count(const std::function<void(Counters&)>& change) {
    std::lock_guard lock(m_mutex);
    change(m_counters);
}

}  // namespace sky::sdk
