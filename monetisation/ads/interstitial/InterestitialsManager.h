#pragma once
// Loads and shows interstitials from the network Vantora.areIntertitialsAdmob names (AdMob
// when set, AppLovin MAX otherwise): the interstitial time gate, the open-ad pause while one is
// on screen, one ad loaded ahead and a reload after every close, MAX load retries with
// exponential back-off (2 to 64 s of game time, by delayed call of loadInterestitials), the
// shared last-ad time, and the caller's closed callback (AdMob: on the next frame through
// interAdClosed; MAX: at once from the hidden notice).
//
// A scene singleton that must live as long as Vantora. Main thread; network notices are handed
// to the main thread before they touch any state. MAX's interstitial notices are subscribed at
// the manager's start whichever network serves interstitials then, so a remote switch to MAX
// still reloads, retries, calls back and records revenue.
#include "monetisation/ads/detail/FullScreenAdManager.h"
#include "monetisation/core/AdManagers.h"
#include "platform/reflect/Registry.h"

#include <functional>
#include <memory>
#include <string>

namespace vantora {

class InterestitialsManager : public detail::ManagerSingleton<InterestitialsManager, detail::FullScreenAdManager>,
                              public InterstitialAds {
public:
    InterestitialsManager();
    // Instance(): see ManagerSingleton.

    // The caller's closed callback, kept until an interstitial closes.
    std::function<void()> InterAdClosedCallBack;
    // retryAttempt: see FullScreenAdManager.
    std::shared_ptr<sky::admob::InterstitialAd> AdmobInterestitialAd;
    // An AdMob interstitial closed; the per-frame step delivers the callback.
    bool interAdClosed = false;
    // retryDelay: see FullScreenAdManager.

    void loadInterestitials() override;
    bool isInterestitialReadyToShow() override;
    bool ShowInterestitial(std::function<void()> InterestitialAdClosedEvent) override;
    void loadAdmobInterAd();

    // AppLovin MAX notices.
    detail::MaxAdNotice MaxOnInterstitialLoadedEvent, MaxOnInterstitialDisplayedEvent, MaxOnInterstitialClickedEvent,
        MaxOnInterstitialHiddenEvent, MaxOnAdRevenuePaidEvent;
    detail::MaxErrorNotice MaxOnInterstitialLoadFailedEvent;
    detail::MaxDisplayFailedNotice MaxOnInterstitialAdFailedToDisplayEvent;

    void Update() override;
    static void Reflect(sky::TypeBuilder<InterestitialsManager>& t);

private:
    sky::admob::FullScreenAd* HeldAdmobAd() const override { return AdmobInterestitialAd.get(); }
    void LoadAdmobAd() override { loadAdmobInterAd(); }
    void LoadNext() override { loadInterestitials(); }
    void AdmobClosed() override { interAdClosed = true; }
    void DeliverClose();
};

// Declared by the library and kept for scenes that name it; it has no fields and no behaviour.
class RVInterestitialManager : public sky::Component {
public:
    static void Reflect(sky::TypeBuilder<RVInterestitialManager>&) {}
};

}  // namespace vantora
