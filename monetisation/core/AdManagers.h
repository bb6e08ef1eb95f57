#pragma once
// What the library core asks of the ad managers, and where it finds them.
//
// The interstitial, rewarded, banner and app-open managers are scene components of their own
// modules; each implements one of these interfaces and installs an accessor for its singleton
// when its module registers. An accessor that is missing, or finds no manager in the loaded
// scenes, makes the request a logged no-op.
#include "platform/sdk/AdTypes.h"

#include <atomic>
#include <functional>
#include <optional>
#include <string>

namespace vantora {

class InterstitialAds {
public:
    virtual ~InterstitialAds() = default;
    // `closed` may be empty; returns whether an ad is shown.
    virtual bool ShowInterestitial(std::function<void()> closed) = 0;
    virtual bool isInterestitialReadyToShow() = 0;
    virtual void loadInterestitials() = 0;
};

class RewardedAds {
public:
    virtual ~RewardedAds() = default;
    virtual void showRewardedVideoAds(std::function<void()> completed, std::optional<std::string> eventName,
                                      std::function<void()> failed) = 0;
    virtual bool isRewardedVideoAdAvailable() = 0;
    virtual void loadRewardedVideoAds() = 0;
};

class AdmobBannerAds {
public:
    virtual ~AdmobBannerAds() = default;
    virtual void ShowBanner(sky::admob::AdSize size, sky::admob::AdPosition position, bool overRideFirebaseSize) = 0;
    virtual void hideBanner() = 0;
    virtual void showBigBanner(sky::admob::AdPosition position) = 0;
    virtual void hideBigBanner() = 0;

    sky::admob::AdSize CurrentSimpleBannerSize = sky::admob::AdSize::Banner();
    sky::admob::AdPosition CurrentSimpleBannerPosition = sky::admob::AdPosition::Top;
    sky::admob::AdPosition CurrentBigBannerPosition = sky::admob::AdPosition::BottomLeft;
};

class MaxBannerAds {
public:
    virtual ~MaxBannerAds() = default;
    virtual void ShowBanner(sky::max::BannerPosition position, bool overRideFirebaseSize) = 0;
    virtual void hideBanner() = 0;
    virtual void showBigBanner(sky::max::AdViewPosition position) = 0;
    virtual void hideBigBanner() = 0;

    sky::max::BannerPosition CurrentSimpleBannerPosition = sky::max::BannerPosition::TopCenter;
    sky::max::AdViewPosition CurrentBigBannerPosition = sky::max::AdViewPosition::BottomLeft;
};

class OpenAds {
public:
    virtual ~OpenAds() = default;
    virtual void checkForOpenAdsOnStateChanged(bool focus) = 0;

    // Set by the remote-configuration step once the values are in; the manager's per-frame
    // step consumes it and starts the ad SDKs.
    std::atomic<bool> CallFromFirebase_StartOpenAdFuntionality{false};
};

// The installed accessors. Main thread only.
struct AdManagers {
    static InterstitialAds* Interstitials();
    static RewardedAds* Rewarded();
    static AdmobBannerAds* AdmobBanners();
    static MaxBannerAds* MaxBanners();
    static OpenAds* AdmobOpenAds();
    static OpenAds* MaxOpenAds();

    static void SetInterstitials(std::function<InterstitialAds*()> f);
    static void SetRewarded(std::function<RewardedAds*()> f);
    static void SetAdmobBanners(std::function<AdmobBannerAds*()> f);
    static void SetMaxBanners(std::function<MaxBannerAds*()> f);
    static void SetAdmobOpenAds(std::function<OpenAds*()> f);
    static void SetMaxOpenAds(std::function<OpenAds*()> f);
    // Forgets every accessor (tests).
    static void Reset();
};

}  // namespace vantora
