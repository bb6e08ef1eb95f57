#pragma once
// App-open ads through AppLovin MAX, and the ad SDKs' start-up when MAX serves app-open ads:
// MAX first, then AdMob when banners, interstitials or rewarded videos use it. While the
// start-up ad is pending (flg_loadOpenAdonStartUpForInterLoading), its load result also loads
// interstitials and rewarded videos once more.
//
// A scene singleton that must live as long as Vantora; dormant until the remote configuration
// sets CallFromFirebase_StartOpenAdFuntionality. MAX app-open notices are subscribed at start.
#include "monetisation/ads/appopen/OpenAdsManager.h"
#include "platform/sdk/ads/AppLovinMax.h"

#include <memory>
#include <vector>

namespace vantora {

class MaxOpenAds : public detail::ManagerSingleton<MaxOpenAds, OpenAdsManager> {
public:
    // Instance(): see ManagerSingleton.

    bool flg_loadOpenAdonStartUpForInterLoading = false;

    void InternalOpeanAdOnStartup() override;
    void LoadOpenAds() override;
    bool IsOpenAdAvailable() override;
    void showOpenAdInternal() override;

    void Start() override;
    static void Reflect(sky::TypeBuilder<MaxOpenAds>& t);

private:
    // The ad SDKs' start-up callbacks.
    void MaxStarted();
    void AdmobStarted();
    // The start-up ad's load ended (loaded or failed): loads the full-screen ads once more.
    // False when it was not the start-up load.
    bool StartupLoadEnded();
    // MAX app-open notices.
    void OnLoaded(const std::string& adUnitId, const sky::max::AdInfo& info);
    void OnLoadFailed(const std::string& adUnitId, const sky::max::ErrorInfo& error);
    void OnDisplayed(const std::string& adUnitId, const sky::max::AdInfo& info);
    void OnDisplayFailed(const std::string& adUnitId, const sky::max::ErrorInfo& error, const sky::max::AdInfo& info);
    void OnHidden(const std::string& adUnitId, const sky::max::AdInfo& info);
    void OnRevenue(const std::string& adUnitId, const sky::max::AdInfo& info);
};

}  // namespace vantora
