#pragma once
// The AdMob (Google Mobile Ads) network as the library uses it: SDK initialisation with a
// completion callback, the option to raise ad events on the engine's main thread, full-screen
// ad objects (interstitial, rewarded, app-open) loaded per ad-unit id, banner views at the
// network's positions and sizes, load errors with messages, paid values in micro-units.
//
// Threads: callbacks and notices arrive on a service worker thread until
// SetRaiseAdEventsOnMainThread(true); from then on they run on the main thread at the start of
// the next frame. Every call is made on the main thread.
#include "platform/sdk/AdTypes.h"
#include "platform/sdk/ads/AdEvent.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace sky::admob {

// Targeting of one load; the sandbox only counts them.
struct AdRequest {
    std::string keywords;
};

// An error of a failed show or load. `code` follows the network: 0 internal error, 1 invalid
// request, 2 network error, 3 no fill.
struct AdError {
    int code = 0;
    std::string domain = "com.google.android.gms.ads";
    std::string message;
    const std::string& GetMessage() const { return message; }
    int GetCode() const { return code; }
};
using LoadAdError = AdError;

// A paid event: `value` in micro-units of `currencyCode` (1,000,000 = one unit).
struct AdValue {
    enum class Precision { Unknown, Estimated, PublisherProvided, Precise };
    int64_t value = 0;
    std::string currencyCode = "USD";
    Precision precision = Precision::Estimated;
};

struct Reward {
    std::string type = "coins";
    double amount = 1;
};

// Which ad source answered a load; ToString is the network's description of it.
struct ResponseInfo {
    std::string responseId;
    std::string adapterClassName;
    std::string ToString() const;
};

struct InitializationStatus {
    bool ready = true;
};

// What every full-screen ad object raises.
class FullScreenAd {
public:
    virtual ~FullScreenAd() = default;
    // Loaded, not yet shown, not destroyed and not expired.
    virtual bool CanShowAd() const = 0;
    virtual void Destroy() = 0;
    virtual ResponseInfo GetResponseInfo() const = 0;
    virtual const std::string& adUnitId() const = 0;

    sdk::AdEvent<> OnAdFullScreenContentOpened;
    sdk::AdEvent<> OnAdFullScreenContentClosed;
    sdk::AdEvent<AdError> OnAdFullScreenContentFailed;
    sdk::AdEvent<> OnAdImpressionRecorded;
    sdk::AdEvent<> OnAdClicked;
    sdk::AdEvent<AdValue> OnAdPaid;
};

class InterstitialAd : public FullScreenAd {
public:
    virtual void Show() = 0;
};

class RewardedAd : public FullScreenAd {
public:
    // `userEarnedReward` runs once the video was watched to the end (before or after the closed
    // notice, as the network delivers it); never for a video closed early.
    virtual void Show(std::function<void(Reward)> userEarnedReward) = 0;
};

// App-open ads expire 4 hours after they loaded; CanShowAd is false from then on.
class AppOpenAd : public FullScreenAd {
public:
    virtual void Show() = 0;
};

// A banner strip or medium rectangle. Shown as soon as it has loaded; destroyed views stay
// inert.
class BannerView {
public:
    virtual ~BannerView() = default;
    virtual void LoadAd(const AdRequest& request) = 0;
    virtual void Destroy() = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual AdSize GetAdSize() const = 0;
    virtual AdPosition GetPosition() const = 0;

    sdk::AdEvent<> OnBannerAdLoaded;
    sdk::AdEvent<LoadAdError> OnBannerAdLoadFailed;
    sdk::AdEvent<> OnAdFullScreenContentOpened;
    sdk::AdEvent<> OnAdFullScreenContentClosed;
    sdk::AdEvent<> OnAdClicked;
    sdk::AdEvent<AdValue> OnAdPaid;
};

// Full screen width for an adaptive size.
inline constexpr int kFullWidth = -1;

class MobileAds {
public:
    virtual ~MobileAds() = default;

    virtual void Initialize(std::function<void(InitializationStatus)> onComplete) = 0;
    virtual void SetRaiseAdEventsOnMainThread(bool onMainThread) = 0;
    virtual bool raiseAdEventsOnMainThread() const = 0;

    // Exactly one of ad / error is set when the callback runs.
    using InterstitialLoaded = std::function<void(std::shared_ptr<InterstitialAd>, std::optional<LoadAdError>)>;
    using RewardedLoaded = std::function<void(std::shared_ptr<RewardedAd>, std::optional<LoadAdError>)>;
    using AppOpenLoaded = std::function<void(std::shared_ptr<AppOpenAd>, std::optional<LoadAdError>)>;
    virtual void LoadInterstitialAd(const std::string& adUnitId, const AdRequest& request, InterstitialLoaded done) = 0;
    virtual void LoadRewardedAd(const std::string& adUnitId, const AdRequest& request, RewardedLoaded done) = 0;
    virtual void LoadAppOpenAd(const std::string& adUnitId, const AdRequest& request, AppOpenLoaded done) = 0;

    virtual std::shared_ptr<BannerView> CreateBannerView(const std::string& adUnitId, AdSize size, AdPosition position) = 0;
    // The anchored adaptive banner size for the current orientation; `width` in
    // density-independent pixels, kFullWidth for the screen's width.
    virtual AdSize GetCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(int width) = 0;
};

}  // namespace sky::admob
