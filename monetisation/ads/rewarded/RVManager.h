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
// reward up to kLateRewardSeconds of real time after its close still pays, even when the next
// video has started by then). A reward notice never pays a later video. AdMob's reward
// callback is bound to its show; MAX's notices name their show by the placement the video was
// shown with ("rewarded-<n>").
//
// A scene singleton that must live as long as Vantora. Main thread; network notices are handed
// to the main thread first. MAX's rewarded notices are subscribed at the manager's start
// whichever network serves rewarded videos then, so a remote switch to MAX still pays.
#include "monetisation/ads/detail/FullScreenAdManager.h"
#include "monetisation/core/AdManagers.h"
#include "platform/reflect/Registry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantora {

class RVManager : public detail::ManagerSingleton<RVManager, detail::FullScreenAdManager>, public RewardedAds {
public:
    // Real seconds after its close in which a video's reward notice still pays it.
    static constexpr double kLateRewardSeconds = 5.0;

    RVManager();
    // Instance(): see ManagerSingleton.

    // The caller's completion callback for the video being shown.
    std::function<void()> rewardedVideoAdCallbackAction;
    // The user earned the reward of the current video.
    bool rewardedVideoAdisCompleted = false;
    // An AdMob video closed; the per-frame step delivers the completion.
    bool rewardedVideoAdClosed = false;
    // retryAttempt, retryDelay: see FullScreenAdManager.
    std::shared_ptr<sky::admob::RewardedAd> rewardedVideoAd;

    void loadRewardedVideoAds() override;
    void loadAdmobRewardedAds();
    bool isRewardedVideoAdAvailable() override;
    void showRewardedVideoAds(std::function<void()> rewardedAdCompleted, std::optional<std::string> eventName,
                              std::function<void()> rewardedFailedCallback) override;

    // AppLovin MAX notices.
    detail::MaxAdNotice OnRewardedAdLoadedEvent, OnRewardedAdDisplayedEvent, OnRewardedAdHiddenEvent, OnAdRevenuePaidEvent,
        onAdClickedEvent;
    detail::MaxErrorNotice OnRewardedAdLoadFailedEvent;
    detail::MaxDisplayFailedNotice OnRewardedAdFailedToDisplayEvent;
    detail::MaxRewardNotice OnRewardedAdReceivedRewardEvent;

    void Update() override;
    static void Reflect(sky::TypeBuilder<RVManager>& t);

private:
    // One show: which show it is, and what has happened to it.
    struct Video {
        uint64_t serial = 0;
        bool rewarded = false;
        bool closed = false;
        bool paid = false;
        double closedAt = 0;  // real seconds
    };
    // A video that ended unpaid before the next one started, with its caller's completion: a
    // reward that follows its close closely still pays it.
    struct Earlier {
        Video video;
        std::function<void()> completed;
    };

    sky::admob::FullScreenAd* HeldAdmobAd() const override { return rewardedVideoAd.get(); }
    void LoadAdmobAd() override { loadAdmobRewardedAds(); }
    void LoadNext() override { loadRewardedVideoAds(); }
    void AdmobClosed() override { rewardedVideoAdClosed = true; }
    void BeginVideo(std::function<void()> completed);
    void RewardEarned(uint64_t serial);
    void RewardEarlier(Earlier& e);
    void VideoClosed(uint64_t serial);
    void Pay();
    double RealNow();
    // The show a MAX notice belongs to: the placement it was shown with, else the current one.
    uint64_t SerialOf(const sky::max::AdInfo& info) const;
    static std::string PlacementOf(uint64_t serial);

    Video m_video;
    std::vector<Earlier> m_earlier;
    uint64_t m_nextSerial = 0;
};

}  // namespace vantora
