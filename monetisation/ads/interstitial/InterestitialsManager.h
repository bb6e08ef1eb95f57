#pragma once
// Loads and shows interstitials from the network Vantora.areIntertitialsAdmob names (AdMob
// when set, AppLovin MAX otherwise): the interstitial time gate, the open-ad pause while one is
// on screen, one ad loaded ahead and a reload after every close, MAX load retries with
// exponential back-off (2 to 64 s of game time, by delayed call of loadInterestitials), the
// shared last-ad time, and the caller's closed callback (AdMob: on the next frame through
// interAdClosed; MAX: at once from the hidden notice).
//
// A scene singleton that must live as long as Vantora. Main thread; network notices are handed
// to the main thread before they touch any state. MAX notices are subscribed only when MAX
// serves interstitials at the manager's start.
#include "monetisation/ads/detail/MainThreadHop.h"
#include "monetisation/core/AdManagers.h"
#include "platform/core/Component.h"
#include "platform/core/Singleton.h"
#include "platform/reflect/Registry.h"
#include "platform/sdk/ads/AdMob.h"
#include "platform/sdk/ads/AppLovinMax.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vantora {

class InterestitialsManager : public sky::Component, public InterstitialAds {
public:
    static InterestitialsManager* Instance();

    // The caller's closed callback, kept until an interstitial closes.
    std::function<void()> InterAdClosedCallBack;
    // Failed MAX loads so far; never reset.
    int retryAttempt = 0;
    std::shared_ptr<sky::admob::InterstitialAd> AdmobInterestitialAd;
    // An AdMob interstitial closed; the per-frame step delivers the callback.
    bool interAdClosed = false;
    // Seconds (game time) until the next MAX load retry.
    double retryDelay = 0;

    void loadInterestitials() override;
    bool isInterestitialReadyToShow() override;
    bool ShowInterestitial(std::function<void()> InterestitialAdClosedEvent) override;
    void loadAdmobInterAd();
    void log(std::string_view msg);

    // AppLovin MAX notices.
    void MaxOnInterstitialLoadedEvent(const std::string& adUnitId, const sky::max::AdInfo& adInfo);
    void MaxOnInterstitialLoadFailedEvent(const std::string& adUnitId, const sky::max::ErrorInfo& errorInfo);
    void MaxOnInterstitialDisplayedEvent(const std::string& adUnitId, const sky::max::AdInfo& adInfo);
    void MaxOnInterstitialClickedEvent(const std::string& adUnitId, const sky::max::AdInfo& adInfo);
    void MaxOnInterstitialHiddenEvent(const std::string& adUnitId, const sky::max::AdInfo& adInfo);
    void MaxOnInterstitialAdFailedToDisplayEvent(const std::string& adUnitId, const sky::max::ErrorInfo& errorInfo,
                                                 const sky::max::AdInfo& adInfo);
    void MaxOnAdRevenuePaidEvent(const std::string& adUnitId, const sky::max::AdInfo& adInfo);

    // Whether the MAX notices are subscribed (decided at start).
    bool maxNoticesSubscribed() const { return !m_maxSubscriptions.empty(); }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    static void Reflect(sky::TypeBuilder<InterestitialsManager>& t);

private:
    void SubscribeAdmob(const std::shared_ptr<sky::admob::InterstitialAd>& ad);
    void AdmobClosed();
    detail::MainThreadHop m_hop;
    std::shared_ptr<sky::max::MaxSdk> m_max;
    std::vector<std::function<void()>> m_maxSubscriptions;  // each removes one handler
    static inline sky::SceneSingleton<InterestitialsManager> s_instance;
};

// Declared by the library and kept for scenes that name it; it has no fields and no behaviour.
class RVInterestitialManager : public sky::Component {
public:
    static void Reflect(sky::TypeBuilder<RVInterestitialManager>&) {}
};

}  // namespace vantora
