#pragma once
// Loads and shows rewarded videos from the network Vantora.areRewardedAdmob names (AdMob when
// set, AppLovin MAX otherwise): the open-ad pause while one is on screen, one video loaded
// ahead and a reload after every close, MAX load retries with exponential back-off (2 to 64 s
// of game time, by delayed call of loadRewardedVideoAds), the shared last-ad time, the
// caller's completion callback once a video whose reward was earned has closed, and the
// caller's failure callback at once when no video is ready.
//
// A reward is paid at most once, and only to the video that earned it: every show starts a
// new video, and the reward notice and the close of that video may arrive in either order (a
// reward up to kLateRewardSeconds of real time after its close still pays). A reward notice
// of an earlier video never pays a later one.
//
// A scene singleton that must live as long as Vantora. Main thread; network notices are handed
// to the main thread first. MAX notices are subscribed only when MAX serves rewarded videos at
// the manager's start.
#include "monetisation/ads/detail/MainThreadHop.h"
#include "monetisation/core/AdManagers.h"
#include "platform/core/Component.h"
#include "platform/core/Singleton.h"
#include "platform/reflect/Registry.h"
#include "platform/sdk/ads/AdMob.h"
#include "platform/sdk/ads/AppLovinMax.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantora {

class RVManager : public sky::Component, public RewardedAds {
public:
    // Real seconds after its close in which a video's reward notice still pays it.
    static constexpr double kLateRewardSeconds = 5.0;

    static RVManager* Instance();

    // The caller's completion callback for the video being shown.
    std::function<void()> rewardedVideoAdCallbackAction;
    // The user earned the reward of the current video.
    bool rewardedVideoAdisCompleted = false;
    // An AdMob video closed; the per-frame step delivers the completion.
    bool rewardedVideoAdClosed = false;
    // Failed MAX loads so far; never reset.
    int retryAttempt = 0;
    // Seconds (game time) until the next MAX load retry.
    double retryDelay = 0;
    std::shared_ptr<sky::admob::RewardedAd> rewardedVideoAd;

    void loadRewardedVideoAds() override;
    void loadAdmobRewardedAds();
    bool isRewardedVideoAdAvailable() override;
    void showRewardedVideoAds(std::function<void()> rewardedAdCompleted, std::optional<std::string> eventName,
                              std::function<void()> rewardedFailedCallback) override;
    void log(std::string_view msg);

    // AppLovin MAX notices.
    void OnRewardedAdLoadedEvent(const std::string& adUnitId, const sky::max::AdInfo& adInfo);
    void OnRewardedAdLoadFailedEvent(const std::string& adUnitId, const sky::max::ErrorInfo& errorInfo);
    void OnRewardedAdDisplayedEvent(const std::string& adUnitId, const sky::max::AdInfo& adInfo);
    void OnRewardedAdHiddenEvent(const std::string& adUnitId, const sky::max::AdInfo& adInfo);
    void OnRewardedAdFailedToDisplayEvent(const std::string& adUnitId, const sky::max::ErrorInfo& errorInfo,
                                          const sky::max::AdInfo& adInfo);
    void OnRewardedAdReceivedRewardEvent(const std::string& adUnitId, const sky::max::Reward& reward,
                                         const sky::max::AdInfo& adInfo);
    void OnAdRevenuePaidEvent(const std::string& adUnitId, const sky::max::AdInfo& adInfo);
    void onAdClickedEvent(const std::string& adUnitId, const sky::max::AdInfo& adInfo);

    bool maxNoticesSubscribed() const { return !m_maxSubscriptions.empty(); }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    static void Reflect(sky::TypeBuilder<RVManager>& t);

private:
    // The video being shown (or last shown): which show it is, and what has happened to it.
    struct Video {
        uint64_t serial = 0;
        bool rewarded = false;
        bool closed = false;
        bool paid = false;
        double closedAt = 0;  // real seconds
    };
    void BeginVideo(std::function<void()> completed);
    void RewardEarned(uint64_t serial);
    void VideoClosed();
    void Pay();
    void SubscribeAdmob(const std::shared_ptr<sky::admob::RewardedAd>& ad);
    void AdmobClosed();

    Video m_video;
    uint64_t m_nextSerial = 0;
    detail::MainThreadHop m_hop;
    std::shared_ptr<sky::max::MaxSdk> m_max;
    std::vector<std::function<void()>> m_maxSubscriptions;
    static inline sky::SceneSingleton<RVManager> s_instance;
};

}  // namespace vantora
