/*
 * Supplies the constant tables that let one FullScreenAdManager serve both ad kinds. The manager
 * copies its FullScreenKind and reads library settings and MAX calls through the member pointers,
 * so the tables hold no current values. The AdMob lines and MAX handlers are kept by reference or
 * pointer and read long after construction, which their static storage here allows.
 */
#pragma once
// What differs between the two full-screen ad kinds, side by side: the library settings and
// MAX calls of each kind, the log lines and events of its AdMob notices, and the handlers its
// manager gives MAX's notices. Included by the two managers' sources only.
#include "monetisation/ads/detail/FullScreenAdManager.h"
#include "monetisation/ads/interstitial/InterestitialsManager.h"
#include "monetisation/ads/rewarded/RVManager.h"

namespace vantora::detail {

// With areIntertitialsAdmob false, a load becomes Max().LoadInterstitial with the unit ID the
// library holds at that moment; with it true, the manager's own LoadAdmobAd runs instead.
inline constexpr FullScreenKind kInterstitialKind{
    .admobServes = &Vantora::areIntertitialsAdmob,
    .maxUnit = &Vantora::ApplovoinInterestitialUnitID,
    .maxNotices = &sky::max::MaxSdk::Interstitial,
    .maxLoad = &sky::max::MaxSdk::LoadInterstitial,
    .maxReady = &sky::max::MaxSdk::IsInterstitialReady,
};
// The notices, load and ready entries must belong to the same MAX ad kind, or load results would
// reach the wrong manager.
inline constexpr FullScreenKind kRewardedKind{
    .admobServes = &Vantora::areRewardedAdmob,
    .maxUnit = &Vantora::ApplovoinRewardedVideoUnitID,
    .maxNotices = &sky::max::MaxSdk::Rewarded,
    .maxLoad = &sky::max::MaxSdk::LoadRewardedAd,
    .maxReady = &sky::max::MaxSdk::IsRewardedAdReady,
};

// Only loading, openedEvent, paid and paidEvent are tested for null before use, so the other
// entries need real strings. Here the shown event is tied to the paid notice, not to the opening
// of the ad. The two lines ending in a colon and a space get the error's message appended.
inline constexpr AdmobLines kInterstitialAdmobLines{
    .loading = nullptr,
    .loadFailed = "AdmobInterHandleFailedToReceiveAd event received with message: ",
    .loadFailedEvent = "SDK_InterFailtoLoad",
    .loaded = "AdmobInterHandleAdLoaded event received",
    .opened = "AdmobInterHandleAdOpening event received",
    .openedEvent = nullptr,
    .impression = "AdmobInterHandleAdRecorded event received",
    .clicked = "AdmobInterHandleAdClicked event received",
    .clickedEvent = "SDK_InterestitialClicked",
    .failedToShow = "AdmobInterHandleAdFailedToShowAd event received with error: ",
    .paid = nullptr,
    .paidEvent = "SDK_InterestitialShown",
    .closed = "AdmobInterHandleAdClosed event received",
};
// The shown event goes out when the ad opens, unlike the interstitial's, so paidEvent is null to
// avoid a second event at the paid notice.
inline constexpr AdmobLines kRewardedAdmobLines{
    .loading = "Loading RewardedVideoAd",
    .loadFailed = "HandleRewardedAdFailedToLoad event received with message: ",
    .loadFailedEvent = "SDK_RewardedVideoFailedtoLoad",
    .loaded = "HandleRewardedVideoAdLoaded event received",
    .opened = "HandleRewardedAdOpening event received for RV",
    .openedEvent = "SDK_RewardedVideoShown",
    .impression = "HandleRewardedVideoAdImpressionRecorded event received",
    .clicked = "HandleRewardedVideoAdClicked event received",
    .clickedEvent = "SDK_RewardedVideoClicked",
    .failedToShow = "HandleRewardedAdFailedToShow event received with message: ",
    .paid = "Admob Ad Paid.",
    .paidEvent = nullptr,
    .closed = "HandleRewardedVideoAdClosed event received",
};

// receivedReward keeps its nullptr default, so Bind skips that notice and makes seven
// subscriptions.
inline constexpr MaxHandlers<InterestitialsManager> kInterstitialMaxHandlers{
    .loaded = &InterestitialsManager::MaxOnInterstitialLoadedEvent,
    .loadFailed = &InterestitialsManager::MaxOnInterstitialLoadFailedEvent,
    .displayed = &InterestitialsManager::MaxOnInterstitialDisplayedEvent,
    .displayFailed = &InterestitialsManager::MaxOnInterstitialAdFailedToDisplayEvent,
    .clicked = &InterestitialsManager::MaxOnInterstitialClickedEvent,
    .hidden = &InterestitialsManager::MaxOnInterstitialHiddenEvent,
    .revenuePaid = &InterestitialsManager::MaxOnAdRevenuePaidEvent
};
// Every entry is set, so Bind makes eight subscriptions, the reward notice being separate from the
// hidden one. A handler left out here would simply not be called, with no error.
inline constexpr MaxHandlers<RVManager> kRewardedMaxHandlers{
    .loaded = &RVManager::OnRewardedAdLoadedEvent,
    .loadFailed = &RVManager::OnRewardedAdLoadFailedEvent,
    .displayed = &RVManager::OnRewardedAdDisplayedEvent,
    .displayFailed = &RVManager::OnRewardedAdFailedToDisplayEvent,
    .clicked = &RVManager::onAdClickedEvent,
    .hidden = &RVManager::OnRewardedAdHiddenEvent,
    .revenuePaid = &RVManager::OnAdRevenuePaidEvent,
    .receivedReward = &RVManager::OnRewardedAdReceivedRewardEvent
};

}  // namespace vantora::detail
