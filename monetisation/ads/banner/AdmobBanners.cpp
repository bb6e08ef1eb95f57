/*
 * Shows and hides two independent AdMob banners, a standard one and a big one, each with its own
 * view, request and subscriptions. A show stores the requested placement, asks the slot helpers in
 * detail whether to go on, replaces any old view, subscribes and then loads. Load results return
 * through the handlers, which report to the slot or log the failure. Hiding tells the slot first
 * and then destroys the view.
 */
#include "monetisation/ads/banner/AdmobBanners.h"

#include "monetisation/ads/detail/BannerSlot.h"
#include "monetisation/detail/Text.h"

namespace vantora {

void AdmobBanners::OnDestroy() {
    AdManager::OnDestroy();
    m_simpleSubs.Clear();
    m_bigSubs.Clear();
}

// The member pointers are copied into the lambdas because h is a temporary at the call sites and
// is gone when the notices arrive.
void AdmobBanners::Subscribe(detail::NoticeSubscriptions& subs, sky::admob::BannerView& view, const ViewHandlers& h) {
    subs.Add(view.OnBannerAdLoaded, [this, f = h.loaded] { (this->*f)(); });
    subs.Add(view.OnBannerAdLoadFailed, [this, f = h.loadFailed](sky::admob::LoadAdError e) { (this->*f)(e); });
    subs.Add(view.OnAdFullScreenContentOpened, [this, f = h.opened] { (this->*f)(); });
    subs.Add(view.OnAdFullScreenContentClosed, [this, f = h.closed] { (this->*f)(); });
    subs.Add(view.OnAdPaid, [this, f = h.paid](sky::admob::AdValue v) { (this->*f)(v); });
}

// Subscriptions go before the view is destroyed, so no handler stays attached to a dead view. The
// pointer itself is left set: the caller must overwrite it, as the show methods do, or reset it,
// as the hide methods do. False means there was no view.
bool AdmobBanners::DropView(std::shared_ptr<sky::admob::BannerView>& view, detail::NoticeSubscriptions& subs) {
    if (!view) return false;
    subs.Clear();
    view->Destroy();
    return true;
}

void AdmobBanners::ShowBanner(sky::admob::AdSize adSize, sky::admob::AdPosition bannerPosition, bool overRideFirebaseSize) {
    Vantora* v = m_lib.get();
    if (!v) return;
    // Stored before the slot is asked, so the latest request is kept even when it is refused.
    // OpenAdsManager::RestoreBanners reads the size and position back to show the same banner
    // after an app-open ad.
    CurrentSimpleBannerSize = adSize;
    isCurrentoverRideFirebaseSize = overRideFirebaseSize;
    CurrentSimpleBannerPosition = bannerPosition;
    if (!detail::StandardBannerRequested(*v, overRideFirebaseSize)) return;
    auto* admob = &Admob();
    // The adaptive size needs isBannerAdaptive and no override. With isBannerAdaptive set and
    // overRideFirebaseSize true, the caller's adSize is used as given.
    if (!v->isBannerAdaptive || overRideFirebaseSize) {
        log("Showing Custom Size Banner");
    } else {
        // Replaces the stored size too, so a later restore passes on the adaptive size instead of
        // the one first requested.
        CurrentSimpleBannerSize = admob->GetCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(sky::admob::kFullWidth);
        log("Showing Adaptive Banner");
    }
    // The old view is destroyed before its pointer is overwritten, so two standard banners are
    // never held at once.
    DropView(SimplebannerView, m_simpleSubs);
    SimplebannerView = admob->CreateBannerView(v->AdmobBannerID, CurrentSimpleBannerSize, CurrentSimpleBannerPosition);
    SimpleBannerRequest = std::make_shared<sky::admob::AdRequest>();
    using T = AdmobBanners;
    // Handlers are attached before LoadAd so that an early result is not lost.
    Subscribe(m_simpleSubs, *SimplebannerView,
              {&T::SimpleHandleOnAdLoaded, &T::SimpleHandleOnAdFailedToLoad, &T::SimpleHandleOnAdOpened,
               &T::SimpleHandleOnAdClosed, &T::onBannerAdPaid});
    SimplebannerView->LoadAd(*SimpleBannerRequest);
    v->logSimpleEvent("SDK_BannerShowRequested");
}

void AdmobBanners::hideBanner() {
    Vantora* v = m_lib.get();
    if (!v) return;
    // The slot is told even when no view exists, so a hide also reaches it after a refused show
    // request.
    detail::kStandardBanner.Hidden(*v);
    if (!DropView(SimplebannerView, m_simpleSubs)) return;
    SimplebannerView.reset();
    log("Hiding BannerAds");
}

void AdmobBanners::showBigBanner(sky::admob::AdPosition bigBannerPosition) {
    Vantora* v = m_lib.get();
    if (!v) return;
    // As with the standard banner, the position is kept before the slot can refuse. The size is
    // not stored, since a big banner is always a medium rectangle.
    CurrentBigBannerPosition = bigBannerPosition;
    if (!detail::kBigBanner.Requested(*v)) return;
    DropView(BigBannerView, m_bigSubs);
    BigBannerView = Admob().CreateBannerView(
        v->AdmobBigBannerID, sky::admob::AdSize::MediumRectangle(), CurrentBigBannerPosition);
    using T = AdmobBanners;
    Subscribe(m_bigSubs, *BigBannerView,
              {&T::BigHandleOnAdLoaded, &T::BigHandleOnAdFailedToLoad, &T::BigHandleOnAdOpened, &T::BigHandleOnAdClosed,
               &T::onBigBannerAdPaid});
    BigBannerRequest = std::make_shared<sky::admob::AdRequest>();
    BigBannerView->LoadAd(*BigBannerRequest);
    v->logSimpleEvent("SDK_BigBannerShowRequested");
}

void AdmobBanners::hideBigBanner() {
    Vantora* v = m_lib.get();
    if (!v) return;
    // Same order as hideBanner: slot first, then the view if there is one.
    detail::kBigBanner.Hidden(*v);
    if (!DropView(BigBannerView, m_bigSubs)) return;
    BigBannerView.reset();
    log("Hiding BigBannerAds: ");
}

void AdmobBanners::SimpleHandleOnAdLoaded() {
    log("BannerHandleAdLoaded event received");
    // The slot gets hideBanner as a callback, so it can take the banner down without knowing this
    // class.
    if (Vantora* v = m_lib.get()) detail::kStandardBanner.Loaded(*v, [this] { hideBanner(); }, "SDK_SimpleBannerShown");
}

void AdmobBanners::SimpleHandleOnAdFailedToLoad(const sky::admob::LoadAdError& error) {
    LoadFailed("BannerHandleFailedToReceiveAd event received with message: ", error, "SDK_BannerFailedtoLoad");
}

void AdmobBanners::SimpleHandleOnAdOpened() { log("BannerHandleAdOpened event received"); }
void AdmobBanners::SimpleHandleOnAdClosed() { log("BannerHandleAdClosed event received"); }
void AdmobBanners::onBannerAdPaid(const sky::admob::AdValue& value) { Paid("onBannerAdPaid ", value); }

void AdmobBanners::BigHandleOnAdLoaded() {
    log("BigBannerHandleAdLoaded event received");
    // The callback hides the big banner only; the standard one has its own slot and stays as it
    // is.
    if (Vantora* v = m_lib.get()) detail::kBigBanner.Loaded(*v, [this] { hideBigBanner(); }, "SDK_BigBannerShown");
}

void AdmobBanners::BigHandleOnAdFailedToLoad(const sky::admob::LoadAdError& error) {
    LoadFailed("BigBannerHandleFailedToReceiveAd event received with message: ", error, "SDK_BigBanerFailedtoLoad");
}

void AdmobBanners::BigHandleOnAdOpened() { log("BigBannerHandleAdOpened event received"); }
void AdmobBanners::BigHandleOnAdClosed() { log("BigBannerHandleAdClosed event received"); }
void AdmobBanners::onBigBannerAdPaid(const sky::admob::AdValue& value) { Paid("onBigBannerAdPaid ", value); }

// Shared by both banners; the message is logged even without the library, while the event needs
// it. The view is kept after a failure, until the next show or hide drops it.
void AdmobBanners::LoadFailed(const char* line, const sky::admob::LoadAdError& error, const char* event) {
    log(line + error.GetMessage());
    if (Vantora* v = m_lib.get()) v->logSimpleEvent(event);
}

// For example, a value of 2500000 in USD ends the line with 2.5 USD.
void AdmobBanners::Paid(const char* line, const sky::admob::AdValue& value) {
    // AdMob reports micros of the currency.
    log(line + detail::NumberText(static_cast<float>(value.value / 1000000.0)) + " " + value.currencyCode);
}

void AdmobBanners::Reflect(sky::TypeBuilder<AdmobBanners>& t) {
    detail::ReflectBannerManager(t);
    t.Field("isCurrentoverRideFirebaseSize", &AdmobBanners::isCurrentoverRideFirebaseSize);
}

}  // namespace vantora
