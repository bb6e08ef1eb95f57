/*
 * Plays rewarded videos from AdMob or MAX and pays the caller's completion callback once both the
 * reward and the close of a video are known. Each show gets a serial number through BeginVideo,
 * and RewardEarned and VideoClosed use it to match notices to their show. Whichever of the two
 * comes second leads to Pay. Videos that were still unpaid when the next one began wait in
 * m_earlier, where a late reward can find them.
 */
#include "monetisation/ads/rewarded/RVManager.h"

#include "monetisation/ads/detail/FullScreenKinds.h"

#include <algorithm>
#include <charconv>

namespace vantora {

namespace {
// PlacementOf writes this prefix and SerialOf strips it, so the two must share it.
constexpr std::string_view kPlacementPrefix = "rewarded-";
// Earlier videos kept for a late reward; more than this many would mean notices were lost.
constexpr size_t kMaxEarlierVideos = 4;
}  // namespace

RVManager::RVManager() : ManagerSingleton(detail::kRewardedKind, this, detail::kRewardedMaxHandlers) {}

void RVManager::loadRewardedVideoAds() { LoadFromServingNetwork(); }

void RVManager::loadAdmobRewardedAds() {
    LoadAdmob(rewardedVideoAd, detail::kRewardedAdmobLines, &Vantora::AdmobRVideoID,
              &sky::admob::MobileAds::LoadRewardedAd);
}

bool RVManager::isRewardedVideoAdAvailable() {
    Vantora* v = m_lib.get();
    if (!v) return false;
    if (!AdmobServes(*v)) {
        // MAX is asked for a load on every query, ready or not.
        loadRewardedVideoAds();
        return ServingNetworkReady(*v);
    }
    if (ReadyOrLoadNext()) return true;
    log("Admob RewardedAd is Null");
    return false;
}

double RVManager::RealNow() { return world().time.unscaledTime; }

void RVManager::BeginVideo(std::function<void()> completed) {
    double now = RealNow();
    // Entries whose reward window has run out go first. An entry without a close is kept, since
    // its closedAt means nothing yet.
    std::erase_if(m_earlier, [now](const Earlier& e) { return e.video.closed && now - e.video.closedAt > kLateRewardSeconds; });
    // The video before may still earn its reward after this one has started.
    if (m_video.serial != 0 && !m_video.paid && !m_video.rewarded && rewardedVideoAdCallbackAction) {
        // New entries go to the back, so the front one is the oldest and is given up when four are
        // already held.
        if (m_earlier.size() == kMaxEarlierVideos) m_earlier.erase(m_earlier.begin());
        m_earlier.push_back({m_video, std::move(rewardedVideoAdCallbackAction)});
    }
    rewardedVideoAdCallbackAction = std::move(completed);
    // A reward belongs to the video that earned it: a new video starts unrewarded.
    rewardedVideoAdisCompleted = false;
    // The increment comes first, so serials start at 1 and 0 stays free to mean that no video has
    // been shown yet.
    m_video = Video{++m_nextSerial};
}

void RVManager::showRewardedVideoAds(std::function<void()> rewardedAdCompleted, std::optional<std::string> eventName,
                                     std::function<void()> rewardedFailedCallback) {
    Vantora* v = m_lib.get();
    if (!v) return;
    if (!v->AdsSDKInitialized) {
        log("SDK is not Initialized. Make sure you have called init function.");
        return;
    }
    v->logSimpleEvent("SDK_RewardedVideoShowRequested");
    if (!ServingNetworkReady(*v)) {
        if (rewardedFailedCallback) rewardedFailedCallback();
        loadRewardedVideoAds();
        return;
    }
    v->pauseOpenAdsTemporarily();
    BeginVideo(std::move(rewardedAdCompleted));
    // The lambda needs its own copy: by the time the reward arrives, m_video may already describe
    // a later show.
    uint64_t serial = m_video.serial;
    if (AdmobServes(*v)) {
        if (eventName) v->logSimpleEvent(*eventName);
        rewardedVideoAd->Show(m_hop.Wrap([this, serial](sky::admob::Reward) { RewardEarned(serial); }));
    } else {
        Max().ShowRewardedAd(MaxUnit(*v), PlacementOf(serial));
        if (eventName) v->logSimpleEvent(*eventName);
    }
}

void RVManager::RewardEarned(uint64_t serial) {
    // With video 4 current, a notice for 3 is looked up among the earlier videos and can never
    // mark 4 as rewarded.
    if (serial == 0 || serial != m_video.serial) {
        auto it = std::find_if(m_earlier.begin(), m_earlier.end(), [serial](const Earlier& e) { return e.video.serial == serial; });
        if (it == m_earlier.end()) {
            log("Reward notice of an earlier rewarded video ignored.");
            return;
        }
        // The entry leaves the list before its callback runs, because that callback may start a
        // new show and so change m_earlier. A second notice for the same serial then finds nothing
        // to pay.
        Earlier earlier = std::move(*it);
        m_earlier.erase(it);
        RewardEarlier(earlier);
        return;
    }
    if (m_video.paid) {
        log("Reward notice of an earlier rewarded video ignored.");
        return;
    }
    m_video.rewarded = true;
    rewardedVideoAdisCompleted = true;
    // While the video is still on screen the reward is just remembered, and VideoClosed pays it.
    if (!m_video.closed) return;
    // The close came first: the reward still pays its own video when it follows closely.
    if (RealNow() - m_video.closedAt <= kLateRewardSeconds) {
        log("Reward arrived after the close; paying the closed video.");
        Pay();
    } else {
        log("Reward arrived too long after the close; nothing is paid.");
    }
}

void RVManager::RewardEarlier(Earlier& e) {
    // An entry whose close has not been seen has no time limit and is paid as soon as its reward
    // arrives.
    if (e.video.closed && RealNow() - e.video.closedAt > kLateRewardSeconds) {
        log("Reward arrived too long after the close; nothing is paid.");
        return;
    }
    log("Reward arrived after the close; paying the closed video.");
    if (e.completed) e.completed();
}

void RVManager::VideoClosed(uint64_t serial) {
    if (serial != m_video.serial) {
        // A close that reaches the manager after the next video started.
        for (auto& e : m_earlier)
            if (e.video.serial == serial && !e.video.closed) {
                e.video.closed = true;
                e.video.closedAt = RealNow();
            }
        return;
    }
    // A repeated close must not move closedAt, as that would lengthen the window for a late
    // reward.
    if (m_video.serial == 0 || m_video.closed) return;
    m_video.closed = true;
    m_video.closedAt = RealNow();
    // Without a reward the callback stays stored, so that RewardEarned can still pay it within the
    // window.
    if (m_video.rewarded && rewardedVideoAdCallbackAction) Pay();
}

void RVManager::Pay() {
    // All state is settled before the callback runs. The callback may start the next video, and
    // setting paid after it would mark that new video instead.
    auto callback = std::move(rewardedVideoAdCallbackAction);
    rewardedVideoAdCallbackAction = nullptr;
    rewardedVideoAdisCompleted = false;
    m_video.paid = true;
    if (callback) callback();
}

void RVManager::Update() {
    if (!rewardedVideoAdClosed) return;
    rewardedVideoAdClosed = false;
    // Worked out for the log line alone; VideoClosed makes the actual decision to pay.
    bool willPay = m_video.rewarded && !m_video.paid && rewardedVideoAdCallbackAction;
    if (!willPay) log("Rewarded Video Ad is not completed or callback is Null.");
    // The AdMob close flag carries no serial, so the close is credited to the current video.
    VideoClosed(m_video.serial);
}

std::string RVManager::PlacementOf(uint64_t serial) { return std::string(kPlacementPrefix) + std::to_string(serial); }

uint64_t RVManager::SerialOf(const sky::max::AdInfo& info) const {
    std::string_view p = info.Placement;
    uint64_t serial = 0;
    if (p.starts_with(kPlacementPrefix)) {
        p.remove_prefix(kPlacementPrefix.size());
        auto [end, ec] = std::from_chars(p.data(), p.data() + p.size(), serial);
        // The whole rest of the text must be a non-zero number: "rewarded-12" gives 12, while
        // "rewarded-12x", "rewarded-0" or another prefix falls through to the current serial.
        if (ec == std::errc() && end == p.data() + p.size() && serial != 0) return serial;
    }
    return m_video.serial;
}

void RVManager::OnRewardedAdLoadedEvent(const std::string&, const sky::max::AdInfo&) {
    log("HandleRewardedVideoAdLoaded event received");
}

void RVManager::OnRewardedAdLoadFailedEvent(const std::string&, const sky::max::ErrorInfo&) {
    log("HandleRewardedAdFailedToLoad event received");
    RetryMaxLoad("loadRewardedVideoAds");
}

void RVManager::OnRewardedAdDisplayedEvent(const std::string&, const sky::max::AdInfo&) {
    Event("SDK_RewardedVideoShown");
}

void RVManager::OnRewardedAdReceivedRewardEvent(const std::string&, const sky::max::Reward&, const sky::max::AdInfo& adInfo) {
    RewardEarned(SerialOf(adInfo));
}

void RVManager::OnRewardedAdHiddenEvent(const std::string&, const sky::max::AdInfo& adInfo) {
    // The serial is read from the notice up front and captured by value, so the closing step marks
    // the video that the notice named.
    uint64_t serial = SerialOf(adInfo);
    Closed("HandleRewardedVideoAdClosed event received", [this, serial] { VideoClosed(serial); });
}

void RVManager::OnRewardedAdFailedToDisplayEvent(const std::string&, const sky::max::ErrorInfo&, const sky::max::AdInfo&) {
    ShowFailed();
    log("OnRewardedAdFailedToDisplayEvent");
}

void RVManager::OnAdRevenuePaidEvent(const std::string& adUnitId, const sky::max::AdInfo& adInfo) {
    // No event name is passed, since the displayed notice already sends SDK_RewardedVideoShown.
    MaxRevenuePaid(adUnitId, adInfo, nullptr);
}

void RVManager::onAdClickedEvent(const std::string&, const sky::max::AdInfo&) {
    Event("SDK_RewardedVideoClicked");
}

void RVManager::Reflect(sky::TypeBuilder<RVManager>& t) {
    detail::ReflectFullScreenAdManager(t);
    t.Field("rewardedVideoAdisCompleted", &RVManager::rewardedVideoAdisCompleted)
        .Field("rewardedVideoAdClosed", &RVManager::rewardedVideoAdClosed)
        .Op("loadRewardedVideoAds", &RVManager::loadRewardedVideoAds)
        .Op("loadAdmobRewardedAds", &RVManager::loadAdmobRewardedAds);
}

}  // namespace vantora
