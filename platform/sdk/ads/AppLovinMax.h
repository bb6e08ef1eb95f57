#pragma once
// The AppLovin MAX network as the library uses it: SDK key, consent and privacy flags, user
// id, initialisation with an SDK-wide initialised notice, load / is-ready / show per ad-unit
// id for interstitial, rewarded and app-open ads, banners and MRECs at positions with a
// background colour and extra parameters, SDK-wide notices per ad kind (revenue with network
// name, ad-unit id, format and value), and the mediation debugger.
//
// Threads: every call is made on the main thread; notices arrive on a service worker thread.
#include "platform/core/Math.h"
#include "platform/sdk/AdTypes.h"
#include "platform/sdk/ads/AdEvent.h"

#include <optional>
#include <string>

namespace sky::max {

struct AdInfo {
    std::string AdUnitIdentifier;
    // "INTER", "REWARDED", "APPOPEN", "BANNER", "MREC".
    std::string AdFormat;
    std::string NetworkName;
    std::string NetworkPlacement;
    std::string Placement;
    std::string CreativeIdentifier;
    // USD for this impression; 0 until the ad was displayed.
    double Revenue = 0;
};

// Network error codes as MAX reports them.
enum class ErrorCode { Unspecified = -1, NoFill = 204, NetworkError = -1000, NoNetwork = -1009,
                       InvalidAdUnitId = -5603, AdLoadFailed = -5001, AdDisplayFailed = -4205 };

struct ErrorInfo {
    ErrorCode Code = ErrorCode::Unspecified;
    std::string Message;
    int MediatedNetworkErrorCode = 0;
    std::string MediatedNetworkErrorMessage;
};

struct Reward {
    std::string Label = "coins";
    int Amount = 1;
};

struct SdkConfiguration {
    bool IsSuccessfullyInitialized = true;
    std::string CountryCode = "US";
};

// The SDK-wide notices of one ad kind. Banners and MRECs raise only loaded, load failed,
// clicked and revenue paid; only rewarded ads raise received reward.
struct AdNotices {
    sdk::AdEvent<std::string, AdInfo> OnAdLoadedEvent;
    sdk::AdEvent<std::string, ErrorInfo> OnAdLoadFailedEvent;
    sdk::AdEvent<std::string, AdInfo> OnAdDisplayedEvent;
    sdk::AdEvent<std::string, ErrorInfo, AdInfo> OnAdDisplayFailedEvent;
    sdk::AdEvent<std::string, AdInfo> OnAdClickedEvent;
    sdk::AdEvent<std::string, AdInfo> OnAdHiddenEvent;
    sdk::AdEvent<std::string, AdInfo> OnAdRevenuePaidEvent;
    sdk::AdEvent<std::string, Reward, AdInfo> OnAdReceivedRewardEvent;
};

class MaxSdk {
public:
    virtual ~MaxSdk() = default;

    // Privacy and identity; set before InitializeSdk.
    virtual void SetSdkKey(const std::string& sdkKey) = 0;
    virtual void SetHasUserConsent(bool consent) = 0;
    virtual void SetUserId(const std::string& userId) = 0;
    virtual void SetIsAgeRestrictedUser(bool restricted) = 0;
    virtual void SetDoNotSell(bool doNotSell) = 0;
    virtual void InitializeSdk() = 0;
    virtual bool IsInitialized() const = 0;
    virtual void ShowMediationDebugger() = 0;

    virtual void LoadInterstitial(const std::string& adUnitId) = 0;
    virtual bool IsInterstitialReady(const std::string& adUnitId) = 0;
    virtual void ShowInterstitial(const std::string& adUnitId, const std::optional<std::string>& placement = std::nullopt,
                                  const std::optional<std::string>& customData = std::nullopt) = 0;

    virtual void LoadRewardedAd(const std::string& adUnitId) = 0;
    virtual bool IsRewardedAdReady(const std::string& adUnitId) = 0;
    virtual void ShowRewardedAd(const std::string& adUnitId, const std::optional<std::string>& placement = std::nullopt,
                                const std::optional<std::string>& customData = std::nullopt) = 0;

    // App-open ads expire 4 hours after they loaded; IsAppOpenAdReady is false from then on.
    virtual void LoadAppOpenAd(const std::string& adUnitId) = 0;
    virtual bool IsAppOpenAdReady(const std::string& adUnitId) = 0;
    virtual void ShowAppOpenAd(const std::string& adUnitId, const std::optional<std::string>& placement = std::nullopt,
                               const std::optional<std::string>& customData = std::nullopt) = 0;

    // A banner loads (and refreshes) from its creation; ShowBanner makes it visible.
    virtual void CreateBanner(const std::string& adUnitId, BannerPosition position) = 0;
    virtual void SetBannerBackgroundColor(const std::string& adUnitId, const Color& color) = 0;
    virtual void SetBannerExtraParameter(const std::string& adUnitId, const std::string& key, const std::string& value) = 0;
    virtual void ShowBanner(const std::string& adUnitId) = 0;
    virtual void HideBanner(const std::string& adUnitId) = 0;
    virtual void DestroyBanner(const std::string& adUnitId) = 0;

    virtual void CreateMRec(const std::string& adUnitId, AdViewPosition position) = 0;
    virtual void ShowMRec(const std::string& adUnitId) = 0;
    virtual void HideMRec(const std::string& adUnitId) = 0;
    virtual void DestroyMRec(const std::string& adUnitId) = 0;

    sdk::AdEvent<SdkConfiguration> OnSdkInitializedEvent;
    AdNotices Interstitial;
    AdNotices Rewarded;
    AdNotices AppOpen;
    AdNotices Banner;
    AdNotices MRec;
};

}  // namespace sky::max
