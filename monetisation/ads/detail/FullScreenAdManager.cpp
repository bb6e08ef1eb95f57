/*
 * Runs the load, show-check, close and revenue steps common to the full-screen ad managers. The
 * kind's flag in the library is read again on each load or readiness check, so a changed setting
 * takes effect at the next call. AdMob notices are subscribed per loaded ad, while MAX notices
 * stay bound from Start to OnDestroy. Derived managers supply the held ad and the load operations.
 */
#include "monetisation/ads/detail/FullScreenAdManager.h"

#include <algorithm>
#include <cmath>

namespace vantora::detail {

void FullScreenAdManager::OnDestroy() {
    // Handlers on a held AdMob ad are not removed here; once the hop is unbound they do nothing.
    AdManager::OnDestroy();
    m_maxNotices.Clear();
}

void FullScreenAdManager::LoadFromServingNetwork() {
    Vantora* v = m_lib.get();
    if (!v) return;
    if (AdmobServes(*v)) LoadAdmobAd();
    else (Max().*m_kind.maxLoad)(MaxUnit(*v));
}

bool FullScreenAdManager::ServingNetworkReady(Vantora& lib) {
    if (!AdmobServes(lib)) return (Max().*m_kind.maxReady)(MaxUnit(lib));
    // A held ad may be already shown or destroyed, as the field keeps it until a new one loads, so
    // CanShowAd decides.
    const sky::admob::FullScreenAd* ad = HeldAdmobAd();
    return ad && ad->CanShowAd();
}

bool FullScreenAdManager::ReadyOrLoadNext() {
    Vantora* v = m_lib.get();
    if (!v) return false;
    if (ServingNetworkReady(*v)) return true;
    LoadNext();
    return false;
}

void FullScreenAdManager::Event(const char* name) {
    if (Vantora* v = m_lib.get()) v->logSimpleEvent(name);
}

void FullScreenAdManager::AdmobLoadFailed(const AdmobLines& lines, const std::string& message) {
    log(lines.loadFailed + message);
    Event(lines.loadFailedEvent);
}

void FullScreenAdManager::SubscribeAdmob(sky::admob::FullScreenAd& ad, const AdmobLines& lines) {
    // A plain ad's notices stay with the ad; it is dropped whole when the next one loads.
    const AdmobLines* l = &lines;
    // The lambdas copy the pointer, not the table, so `lines` must outlive the ad.
    ad.OnAdFullScreenContentOpened.Add(m_hop.Wrap([this, l] {
        log(l->opened);
        if (l->openedEvent) Event(l->openedEvent);
    }));
    ad.OnAdFullScreenContentClosed.Add(m_hop.Wrap([this, l] { Closed(l->closed, [this] { AdmobClosed(); }); }));
    ad.OnAdImpressionRecorded.Add(m_hop.Wrap([this, l] { log(l->impression); }));
    ad.OnAdClicked.Add(m_hop.Wrap([this, l] {
        log(l->clicked);
        Event(l->clickedEvent);
    }));
    ad.OnAdFullScreenContentFailed.Add(m_hop.Wrap([this, l](sky::admob::AdError error) {
        log(l->failedToShow + error.GetMessage());
        ShowFailed();
    }));
    ad.OnAdPaid.Add(m_hop.Wrap([this, l](sky::admob::AdValue) {
        if (l->paid) log(l->paid);
        Vantora* v = m_lib.get();
        if (!v) return;
        v->FullScreenAdPaid();
        if (l->paidEvent) v->logSimpleEvent(l->paidEvent);
    }));
}

void FullScreenAdManager::Closed(const char* line, const std::function<void()>& deliver) {
    log(line);
    // Without a library the line is still logged, but neither the reload nor `deliver` runs.
    if (Vantora* v = m_lib.get()) v->FullScreenAdClosed([this] { LoadNext(); }, deliver);
}

void FullScreenAdManager::MaxRevenuePaid(const std::string& adUnitId, const sky::max::AdInfo& info, const char* shownEvent) {
    Vantora* v = m_lib.get();
    if (!v) return;
    // The result is ignored, so the paid step and the shown event follow even when it returns
    // false.
    v->LogMaxAdRevenue(adUnitId, info, "OnAdRevenuePaidEvent done");
    v->FullScreenAdPaid();
    if (shownEvent) v->logSimpleEvent(shownEvent);
}

void FullScreenAdManager::RetryMaxLoad(const char* method) {
    ++retryAttempt;
    // Counted before the delay is worked out: the first failure gives 2^1 = 2 seconds, the sixth
    // 2^6 = 64, and the tenth still 64 because of the min.
    retryDelay = std::pow(2.0, std::min(6, retryAttempt));
    Invoke(method, static_cast<float>(retryDelay));
}

void FullScreenAdManager::ShowFailed() {
    if (Vantora* v = m_lib.get()) v->enableOpenAdsWhichWereTemporarilyPaused();
}

}  // namespace vantora::detail
