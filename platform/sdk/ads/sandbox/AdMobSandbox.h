#pragma once
// The local AdMob: initialises after initSeconds, loads after loadSeconds with AdMob's error
// texts, shows full-screen ads on the shared stage (rewards only for videos watched to the
// end, in the configured order against the closed notice), keeps banner views at their
// positions, pays per impression in micro-units and answers clicks with click notices.
// Notices run on the service worker (or the caller, per threading) until the main-thread
// option is set; then they are posted to the main thread.
#include "platform/sdk/ads/AdMob.h"
#include "platform/sdk/ads/sandbox/AdSandbox.h"

#include <atomic>
#include <memory>

namespace sky::sdk {

class AdMobSandbox final : public admob::MobileAds, public std::enable_shared_from_this<AdMobSandbox> {
public:
    explicit AdMobSandbox(std::shared_ptr<AdSandbox> core);

    void Initialize(std::function<void(admob::InitializationStatus)> onComplete) override;
    void SetRaiseAdEventsOnMainThread(bool onMainThread) override { m_mainThread = onMainThread; }
    bool raiseAdEventsOnMainThread() const override { return m_mainThread; }
    void LoadInterstitialAd(const std::string& adUnitId, const admob::AdRequest& request, InterstitialLoaded done) override;
    void LoadRewardedAd(const std::string& adUnitId, const admob::AdRequest& request, RewardedLoaded done) override;
    void LoadAppOpenAd(const std::string& adUnitId, const admob::AdRequest& request, AppOpenLoaded done) override;
    std::shared_ptr<admob::BannerView> CreateBannerView(const std::string& adUnitId, admob::AdSize size,
                                                        admob::AdPosition position) override;
    admob::AdSize GetCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(int width) override;

    bool initialized() const { return m_initialized; }
    int initializeCalls() const { return m_initCalls; }
    AdSandbox& core() { return *m_core; }

    // Sends a notice the way AdMob would now.
    void Deliver(std::function<void()> notice);
    // The error AdMob reports for a failed load.
    static admob::LoadAdError LoadError(LoadOutcome outcome);

private:
    template <class Ad, class Done> void Load(AdFormat format, const std::string& adUnitId, Done done);
    std::shared_ptr<AdSandbox> m_core;
    std::atomic<bool> m_mainThread{false};
    std::atomic<bool> m_initialized{false};
    int m_initCalls = 0;
};

}  // namespace sky::sdk
