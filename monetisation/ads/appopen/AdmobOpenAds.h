#pragma once
// App-open ads through AdMob, and the ad SDKs' start-up when AdMob serves app-open ads: AdMob
// first, then AppLovin MAX when interstitials or rewarded videos use it. The first ad shows
// over the main menu as it loads from the splash; later ones on returns to the application
// when ShowMultipleOpenAds is set. When MAX serves app-open ads, a return to the application
// is handed to MaxOpenAds, so that the network that serves app-open ads shows them.
//
// A scene singleton that must live as long as Vantora; dormant until the remote configuration
// sets CallFromFirebase_StartOpenAdFuntionality.
#include "monetisation/ads/appopen/OpenAdsManager.h"
#include "platform/sdk/ads/AdMob.h"

#include <memory>

namespace vantora {

class AdmobOpenAds : public detail::ManagerSingleton<AdmobOpenAds, OpenAdsManager> {
public:
    // Instance(): see ManagerSingleton.

    std::shared_ptr<sky::admob::AppOpenAd> appOpenAd;
    std::shared_ptr<sky::admob::AdRequest> adRequest;

    void InternalOpeanAdOnStartup() override;
    void LoadOpenAds() override;
    bool IsOpenAdAvailable() override;
    void showOpenAdInternal() override;
    void checkForOpenAdsOnStateChanged(bool focus) override;

    static void Reflect(sky::TypeBuilder<AdmobOpenAds>& t);

private:
    // The ad SDKs' start-up callbacks.
    void AdmobStarted();
    void MaxStarted();
    void Subscribe(const std::shared_ptr<sky::admob::AppOpenAd>& ad);
};

}  // namespace vantora
