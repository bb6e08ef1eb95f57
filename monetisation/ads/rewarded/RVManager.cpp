#include "monetisation/ads/rewarded/RVManager.h"

#include "monetisation/core/Vantora.h"
#include "monetisation/remote/FirebaseManager.h"
#include "platform/sdk/ads/AdNetworks.h"

#include <algorithm>
#include <cmath>

namespace vantora {

using sky::sdk::AdNetworks;

RVManager* RVManager::Instance() { return s_instance.Get(); }

void RVManager::Awake() {
    m_hop.Bind(world());
    s_instance.Claim(this);
}

void RVManager::log(std::string_view msg) { Vantora::Log(msg); }

void RVManager::Start() {
    Vantora* v = Vantora::Instance();
    if (!v || v->areRewardedAdmob) return;
    m_max = AdNetworks::Of(world()).max();
    auto& n = m_max->Rewarded;
    auto sub = [this](auto& event, auto handler) {
        int id = event.Add(m_hop.Wrap(handler));
        m_maxSubscriptions.push_back([&event, id] { event.Remove(id); });
    };
    using sky::max::AdInfo;
    using sky::max::ErrorInfo;
    sub(n.OnAdLoadedEvent, [this](std::string u, AdInfo i) { OnRewardedAdLoadedEvent(u, i); });
    sub(n.OnAdLoadFailedEvent, [this](std::string u, ErrorInfo e) { OnRewardedAdLoadFailedEvent(u, e); });
    sub(n.OnAdDisplayedEvent, [this](std::string u, AdInfo i) { OnRewardedAdDisplayedEvent(u, i); });
    sub(n.OnAdHiddenEvent, [this](std::string u, AdInfo i) { OnRewardedAdHiddenEvent(u, i); });
    sub(n.OnAdDisplayFailedEvent, [this](std::string u, ErrorInfo e, AdInfo i) { OnRewardedAdFailedToDisplayEvent(u, e, i); });
    sub(n.OnAdReceivedRewardEvent,
        [this](std::string u, sky::max::Reward r, AdInfo i) { OnRewardedAdReceivedRewardEvent(u, r, i); });
    sub(n.OnAdRevenuePaidEvent, [this](std::string u, AdInfo i) { OnAdRevenuePaidEvent(u, i); });
    sub(n.OnAdClickedEvent, [this](std::string u, AdInfo i) { onAdClickedEvent(u, i); });
}

void RVManager::OnDestroy() {
    m_hop.Unbind();
    for (auto& unsubscribe : m_maxSubscriptions) unsubscribe();
    m_maxSubscriptions.clear();
}

void RVManager::loadRewardedVideoAds() {
    Vantora* v = Vantora::Instance();
    if (!v) return;
    if (v->areRewardedAdmob) loadAdmobRewardedAds();
    else AdNetworks::Of(world()).max()->LoadRewardedAd(v->ApplovoinRewardedVideoUnitID);
}

void RVManager::loadAdmobRewardedAds() {
    Vantora* v = Vantora::Instance();
    if (!v) return;
    // The field keeps the destroyed video until a new one has loaded.
    if (rewardedVideoAd) rewardedVideoAd->Destroy();
    sky::admob::AdRequest request;
    AdNetworks::Of(world()).admob()->LoadRewardedAd(
        v->AdmobRVideoID, request,
        m_hop.Wrap([this](std::shared_ptr<sky::admob::RewardedAd> ad, std::optional<sky::admob::LoadAdError> error) {
            log("Loading RewardedVideoAd");
            if (!ad || error) {
                log("HandleRewardedAdFailedToLoad event received with message: " + (error ? error->GetMessage() : std::string()));
                if (Vantora* vv = Vantora::Instance()) vv->logSimpleEvent("SDK_RewardedVideoFailedtoLoad");
                return;
            }
            rewardedVideoAd = ad;
            log("HandleRewardedVideoAdLoaded event received");
            SubscribeAdmob(ad);
        }));
}

void RVManager::SubscribeAdmob(const std::shared_ptr<sky::admob::RewardedAd>& ad) {
    ad->OnAdFullScreenContentOpened.Add(m_hop.Wrap([this] {
        log("HandleRewardedAdOpening event received for RV");
        if (Vantora* v = Vantora::Instance()) v->logSimpleEvent("SDK_RewardedVideoShown");
    }));
    ad->OnAdFullScreenContentClosed.Add(m_hop.Wrap([this] { AdmobClosed(); }));
    ad->OnAdImpressionRecorded.Add(m_hop.Wrap([this] { log("HandleRewardedVideoAdImpressionRecorded event received"); }));
    ad->OnAdClicked.Add(m_hop.Wrap([this] {
        log("HandleRewardedVideoAdClicked event received");
        if (Vantora* v = Vantora::Instance()) v->logSimpleEvent("SDK_RewardedVideoClicked");
    }));
    ad->OnAdFullScreenContentFailed.Add(m_hop.Wrap([this](sky::admob::AdError error) {
        log("HandleRewardedAdFailedToShow event received with message: " + error.GetMessage());
        if (Vantora* v = Vantora::Instance()) v->enableOpenAdsWhichWereTemporarilyPaused();
    }));
    ad->OnAdPaid.Add(m_hop.Wrap([this](sky::admob::AdValue) {
        log("Admob Ad Paid.");
        Vantora* v = Vantora::Instance();
        if (!v) return;
        v->lastAdShownTime = v->Now();
        v->AdShowingAtTheMoment = true;
    }));
}

void RVManager::AdmobClosed() {
    log("HandleRewardedVideoAdClosed event received");
    Vantora* v = Vantora::Instance();
    if (!v) return;
    v->lastAdShownTime = v->Now();
    loadRewardedVideoAds();
    v->AdShowingAtTheMoment = false;
    rewardedVideoAdClosed = true;
    v->enableOpenAdsWhichWereTemporarilyPaused();
}

bool RVManager::isRewardedVideoAdAvailable() {
    Vantora* v = Vantora::Instance();
    if (!v) return false;
    if (v->areRewardedAdmob) {
        if (rewardedVideoAd && rewardedVideoAd->CanShowAd()) return true;
        loadRewardedVideoAds();
        log("Admob RewardedAd is Null");
        return false;
    }
    loadRewardedVideoAds();
    return AdNetworks::Of(world()).max()->IsRewardedAdReady(v->ApplovoinRewardedVideoUnitID);
}

void RVManager::BeginVideo(std::function<void()> completed) {
    rewardedVideoAdCallbackAction = std::move(completed);
    // A reward belongs to the video that earned it: a new video starts unrewarded.
    rewardedVideoAdisCompleted = false;
    m_video = Video{++m_nextSerial};
}

void RVManager::showRewardedVideoAds(std::function<void()> rewardedAdCompleted, std::optional<std::string> eventName,
                                     std::function<void()> rewardedFailedCallback) {
    Vantora* v = Vantora::Instance();
    if (!v) return;
    if (!v->AdsSDKInitialized) {
        log("SDK is not Initialized. Make sure you have called init function.");
        return;
    }
    v->logSimpleEvent("SDK_RewardedVideoShowRequested");
    if (v->areRewardedAdmob) {
        if (rewardedVideoAd && rewardedVideoAd->CanShowAd()) {
            v->pauseOpenAdsTemporarily();
            BeginVideo(std::move(rewardedAdCompleted));
            if (eventName) v->logSimpleEvent(*eventName);
            uint64_t serial = m_video.serial;
            rewardedVideoAd->Show(m_hop.Wrap([this, serial](sky::admob::Reward) { RewardEarned(serial); }));
            return;
        }
    } else {
        auto max = AdNetworks::Of(world()).max();
        if (max->IsRewardedAdReady(v->ApplovoinRewardedVideoUnitID)) {
            v->pauseOpenAdsTemporarily();
            BeginVideo(std::move(rewardedAdCompleted));
            max->ShowRewardedAd(v->ApplovoinRewardedVideoUnitID);
            if (eventName) v->logSimpleEvent(*eventName);
            return;
        }
    }
    if (rewardedFailedCallback) rewardedFailedCallback();
    loadRewardedVideoAds();
}

void RVManager::RewardEarned(uint64_t serial) {
    if (serial == 0 || serial != m_video.serial || m_video.paid) {
        log("Reward notice of an earlier rewarded video ignored.");
        return;
    }
    m_video.rewarded = true;
    rewardedVideoAdisCompleted = true;
    if (!m_video.closed) return;
    // The close came first: the reward still pays its own video when it follows closely.
    if (world().time.unscaledTime - m_video.closedAt <= kLateRewardSeconds) {
        log("Reward arrived after the close; paying the closed video.");
        Pay();
    } else {
        log("Reward arrived too long after the close; nothing is paid.");
    }
}

void RVManager::VideoClosed() {
    if (m_video.serial == 0 || m_video.closed) return;
    m_video.closed = true;
    m_video.closedAt = world().time.unscaledTime;
    if (m_video.rewarded && rewardedVideoAdCallbackAction) Pay();
}

void RVManager::Pay() {
    auto callback = std::move(rewardedVideoAdCallbackAction);
    rewardedVideoAdCallbackAction = nullptr;
    rewardedVideoAdisCompleted = false;
    m_video.paid = true;
    if (callback) callback();
}

void RVManager::Update() {
    if (!rewardedVideoAdClosed) return;
    rewardedVideoAdClosed = false;
    bool willPay = m_video.rewarded && !m_video.paid && rewardedVideoAdCallbackAction;
    if (!willPay) log("Rewarded Video Ad is not completed or callback is Null.");
    VideoClosed();
}

void RVManager::OnRewardedAdLoadedEvent(const std::string&, const sky::max::AdInfo&) {
    log("HandleRewardedVideoAdLoaded event received");
}

void RVManager::OnRewardedAdLoadFailedEvent(const std::string&, const sky::max::ErrorInfo&) {
    log("HandleRewardedAdFailedToLoad event received");
    ++retryAttempt;
    retryDelay = std::pow(2.0, std::min(6, retryAttempt));
    Invoke("loadRewardedVideoAds", static_cast<float>(retryDelay));
}

void RVManager::OnRewardedAdDisplayedEvent(const std::string&, const sky::max::AdInfo&) {
    if (Vantora* v = Vantora::Instance()) v->logSimpleEvent("SDK_RewardedVideoShown");
}

void RVManager::OnRewardedAdReceivedRewardEvent(const std::string&, const sky::max::Reward&, const sky::max::AdInfo&) {
    RewardEarned(m_video.serial);
}

void RVManager::OnRewardedAdHiddenEvent(const std::string&, const sky::max::AdInfo&) {
    log("HandleRewardedVideoAdClosed event received");
    Vantora* v = Vantora::Instance();
    if (!v) return;
    v->lastAdShownTime = v->Now();
    loadRewardedVideoAds();
    v->AdShowingAtTheMoment = false;
    VideoClosed();
    v->enableOpenAdsWhichWereTemporarilyPaused();
}

void RVManager::OnRewardedAdFailedToDisplayEvent(const std::string&, const sky::max::ErrorInfo&, const sky::max::AdInfo&) {
    if (Vantora* v = Vantora::Instance()) v->enableOpenAdsWhichWereTemporarilyPaused();
    log("OnRewardedAdFailedToDisplayEvent");
}

void RVManager::OnAdRevenuePaidEvent(const std::string& adUnitId, const sky::max::AdInfo& adInfo) {
    if (FirebaseManager::Instance().logAdRevenueEvent(adInfo.NetworkName, adUnitId, adInfo.AdFormat, adInfo.Revenue))
        log("OnAdRevenuePaidEvent done");
    Vantora* v = Vantora::Instance();
    if (!v) return;
    v->lastAdShownTime = v->Now();
    v->AdShowingAtTheMoment = true;
}

void RVManager::onAdClickedEvent(const std::string&, const sky::max::AdInfo&) {
    if (Vantora* v = Vantora::Instance()) v->logSimpleEvent("SDK_RewardedVideoClicked");
}

void RVManager::Reflect(sky::TypeBuilder<RVManager>& t) {
    t.Field("rewardedVideoAdisCompleted", &RVManager::rewardedVideoAdisCompleted)
        .Field("rewardedVideoAdClosed", &RVManager::rewardedVideoAdClosed)
        .Field("retryAttempt", &RVManager::retryAttempt)
        .Field("retryDelay", &RVManager::retryDelay)
        .Op("loadRewardedVideoAds", &RVManager::loadRewardedVideoAds)
        .Op("loadAdmobRewardedAds", &RVManager::loadAdmobRewardedAds);
}

}  // namespace vantora
