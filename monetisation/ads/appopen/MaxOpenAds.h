#pragma once
// App-open ads through AppLovin MAX, and the ad SDKs' start-up when MAX serves app-open ads:
// MAX first, then AdMob when banners, interstitials or rewarded videos use it. While the
// start-up ad is pending (flg_loadOpenAdonStartUpForInterLoading), its load result also loads
// interstitials and rewarded videos once more.
//
// A scene singleton that must live as long as Vantora; dormant until the remote configuration
// sets CallFromFirebase_StartOpenAdFuntionality. MAX app-open notices are subscribed at start.
#include "monetisation/ads/appopen/OpenAdsManager.h"
#include "platform/core/Singleton.h"
#include "platform/sdk/ads/AppLovinMax.h"

#include <memory>
#include <vector>

namespace vantora {

class MaxOpenAds : public OpenAdsManager {
public:
    static MaxOpenAds* Instance();

    bool flg_loadOpenAdonStartUpForInterLoading = false;

    void InternalOpeanAdOnStartup() override;
    void LoadOpenAds() override;
    bool IsOpenAdAvailable() override;
    void showOpenAdInternal() override;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    static void Reflect(sky::TypeBuilder<MaxOpenAds>& t);

private:
    void OnLoaded();
    void OnLoadFailed(const sky::max::ErrorInfo& error);
    void OnRevenue(const std::string& adUnitId, const sky::max::AdInfo& info);
    std::shared_ptr<sky::max::MaxSdk> m_max;
    std::vector<std::function<void()>> m_subscriptions;
    static inline sky::SceneSingleton<MaxOpenAds> s_instance;
};

}  // namespace vantora
