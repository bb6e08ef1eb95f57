#pragma once
// The local AppLovin MAX: initialises after initSeconds and raises the SDK-wide initialised
// notice, loads per ad-unit id after loadSeconds with MAX's error codes and texts (a load while
// one is loading or ready is ignored, as MAX does), shows full-screen ads on the shared stage,
// keeps banners and MRECs at their positions, reports revenue per impression and clicks.
// Notices run on the service worker (or the caller, per threading).
#include "platform/sdk/ads/AppLovinMax.h"
#include "platform/sdk/ads/sandbox/AdSandbox.h"

#include <map>
#include <memory>

namespace sky::sdk {

class MaxSandbox final : public max::MaxSdk, public std::enable_shared_from_this<MaxSandbox> {
public:
    explicit MaxSandbox(std::shared_ptr<AdSandbox> core);

    void SetSdkKey(const std::string& sdkKey) override;
    void SetHasUserConsent(bool consent) override;
    void SetUserId(const std::string& userId) override;
    void SetIsAgeRestrictedUser(bool restricted) override;
    void SetDoNotSell(bool doNotSell) override;
    void InitializeSdk() override;
    bool IsInitialized() const override;
    void ShowMediationDebugger() override;

    void LoadInterstitial(const std::string& adUnitId) override { Load(AdFormat::Interstitial, adUnitId); }
    bool IsInterstitialReady(const std::string& adUnitId) override { return IsReady(AdFormat::Interstitial, adUnitId); }
    void ShowInterstitial(const std::string& adUnitId, const std::optional<std::string>& placement,
                          const std::optional<std::string>&) override { Show(AdFormat::Interstitial, adUnitId, placement); }
    void LoadRewardedAd(const std::string& adUnitId) override { Load(AdFormat::Rewarded, adUnitId); }
    bool IsRewardedAdReady(const std::string& adUnitId) override { return IsReady(AdFormat::Rewarded, adUnitId); }
    void ShowRewardedAd(const std::string& adUnitId, const std::optional<std::string>& placement,
                        const std::optional<std::string>&) override { Show(AdFormat::Rewarded, adUnitId, placement); }
    void LoadAppOpenAd(const std::string& adUnitId) override { Load(AdFormat::AppOpen, adUnitId); }
    bool IsAppOpenAdReady(const std::string& adUnitId) override { return IsReady(AdFormat::AppOpen, adUnitId); }
    void ShowAppOpenAd(const std::string& adUnitId, const std::optional<std::string>& placement,
                       const std::optional<std::string>&) override { Show(AdFormat::AppOpen, adUnitId, placement); }

    void CreateBanner(const std::string& adUnitId, max::BannerPosition position) override;
    void SetBannerBackgroundColor(const std::string& adUnitId, const Color& color) override;
    void SetBannerExtraParameter(const std::string& adUnitId, const std::string& key, const std::string& value) override;
    void ShowBanner(const std::string& adUnitId) override { SetViewShown(AdFormat::Banner, adUnitId, true); }
    void HideBanner(const std::string& adUnitId) override { SetViewShown(AdFormat::Banner, adUnitId, false); }
    void DestroyBanner(const std::string& adUnitId) override { DestroyView(AdFormat::Banner, adUnitId); }
    void CreateMRec(const std::string& adUnitId, max::AdViewPosition position) override;
    void ShowMRec(const std::string& adUnitId) override { SetViewShown(AdFormat::MRec, adUnitId, true); }
    void HideMRec(const std::string& adUnitId) override { SetViewShown(AdFormat::MRec, adUnitId, false); }
    void DestroyMRec(const std::string& adUnitId) override { DestroyView(AdFormat::MRec, adUnitId); }

    // What the game set before initialising, for checks.
    struct Privacy {
        std::string sdkKey, userId;
        std::optional<bool> hasUserConsent, ageRestricted, doNotSell;
    };
    Privacy privacy() const;
    int initializeCalls() const;
    // Load calls per kind, including those MAX ignored because the unit was loading or ready.
    int loadRequests(AdFormat f) const;
    AdSandbox& core() { return *m_core; }
    void Deliver(std::function<void()> notice);
    static max::ErrorInfo LoadError(LoadOutcome outcome);
    static const char* FormatLabel(AdFormat f);

private:
    struct Unit {
        bool loading = false;
        bool ready = false;
        UtcTime loadedAt{};
    };
    max::AdNotices& Notices(AdFormat f);
    max::AdInfo Info(AdFormat f, const std::string& adUnitId, double revenue) const;
    void Load(AdFormat f, const std::string& adUnitId);
    bool IsReady(AdFormat f, const std::string& adUnitId);
    // The notices of a shown ad carry the placement it was shown with, as MAX's do.
    void Show(AdFormat f, const std::string& adUnitId, const std::optional<std::string>& placement);
    void CreateView(AdFormat f, const std::string& adUnitId, int position);
    void LoadView(AdFormat f, const std::string& adUnitId, uint64_t id);
    void SetViewShown(AdFormat f, const std::string& adUnitId, bool shown);
    void DestroyView(AdFormat f, const std::string& adUnitId);

    std::shared_ptr<AdSandbox> m_core;
    mutable std::mutex m_mutex;
    Privacy m_privacy;
    bool m_initialized = false;
    int m_initCalls = 0;
    std::map<std::pair<AdFormat, std::string>, Unit> m_units;
    std::map<std::pair<AdFormat, std::string>, uint64_t> m_views;
    std::array<int, kAdFormatCount> m_loadRequests{};
};

}  // namespace sky::sdk
