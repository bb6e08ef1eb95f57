#include "monetisation/ads/banner/AdmobBanners.h"

#include "monetisation/core/Vantora.h"
#include "monetisation/detail/Text.h"
#include "platform/sdk/ads/AdNetworks.h"

namespace vantora {

using sky::sdk::AdNetworks;

AdmobBanners* AdmobBanners::Instance() { return s_instance.Get(); }

void AdmobBanners::Awake() {
    m_hop.Bind(world());
    s_instance.Claim(this);
}

void AdmobBanners::OnDestroy() {
    m_hop.Unbind();
    m_simpleSubs.Clear();
    m_bigSubs.Clear();
}

void AdmobBanners::log(std::string_view msg) { Vantora::Log(msg); }

namespace {
template <class Event, class F> std::function<void()> AddTo(Event& event, F handler) {
    int id = event.Add(std::move(handler));
    return [&event, id] { event.Remove(id); };
}
}  // namespace

void AdmobBanners::SubscribeSimple(sky::admob::BannerView& view) {
    auto& r = m_simpleSubs.removers;
    r.push_back(AddTo(view.OnBannerAdLoaded, m_hop.Wrap([this] { SimpleHandleOnAdLoaded(); })));
    r.push_back(AddTo(view.OnBannerAdLoadFailed, m_hop.Wrap([this](sky::admob::LoadAdError e) { SimpleHandleOnAdFailedToLoad(e); })));
    r.push_back(AddTo(view.OnAdFullScreenContentOpened, m_hop.Wrap([this] { SimpleHandleOnAdOpened(); })));
    r.push_back(AddTo(view.OnAdFullScreenContentClosed, m_hop.Wrap([this] { SimpleHandleOnAdClosed(); })));
    r.push_back(AddTo(view.OnAdPaid, m_hop.Wrap([this](sky::admob::AdValue v) { onBannerAdPaid(v); })));
}

void AdmobBanners::SubscribeBig(sky::admob::BannerView& view) {
    auto& r = m_bigSubs.removers;
    r.push_back(AddTo(view.OnBannerAdLoaded, m_hop.Wrap([this] { BigHandleOnAdLoaded(); })));
    r.push_back(AddTo(view.OnBannerAdLoadFailed, m_hop.Wrap([this](sky::admob::LoadAdError e) { BigHandleOnAdFailedToLoad(e); })));
    r.push_back(AddTo(view.OnAdFullScreenContentOpened, m_hop.Wrap([this] { BigHandleOnAdOpened(); })));
    r.push_back(AddTo(view.OnAdFullScreenContentClosed, m_hop.Wrap([this] { BigHandleOnAdClosed(); })));
    r.push_back(AddTo(view.OnAdPaid, m_hop.Wrap([this](sky::admob::AdValue v) { onBigBannerAdPaid(v); })));
}

void AdmobBanners::ShowBanner(sky::admob::AdSize adSize, sky::admob::AdPosition bannerPosition, bool overRideFirebaseSize) {
    Vantora* v = Vantora::Instance();
    if (!v) return;
    v->bannerHideCallSent = false;
    CurrentSimpleBannerSize = adSize;
    isCurrentoverRideFirebaseSize = overRideFirebaseSize;
    CurrentSimpleBannerPosition = bannerPosition;
    log(std::string("Banner Size is Adaptive:") + detail::BoolText(v->isBannerAdaptive) +
        " Unless it is Overridden: Override Value is " + detail::BoolText(overRideFirebaseSize));
    if (!v->AdsSDKInitialized) {
        v->bannerCalledBeforeInit = true;
        log("SDK is not Initialized. Make sure you have called init funtion.");
        return;
    }
    auto admob = AdNetworks::Of(world()).admob();
    if (!v->isBannerAdaptive || overRideFirebaseSize) {
        log("Showing Custom Size Banner");
    } else {
        CurrentSimpleBannerSize = admob->GetCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(sky::admob::kFullWidth);
        log("Showing Adaptive Banner");
    }
    if (SimplebannerView) {
        m_simpleSubs.Clear();
        SimplebannerView->Destroy();
    }
    SimplebannerView = admob->CreateBannerView(v->AdmobBannerID, CurrentSimpleBannerSize, CurrentSimpleBannerPosition);
    SimpleBannerRequest = std::make_shared<sky::admob::AdRequest>();
    SubscribeSimple(*SimplebannerView);
    SimplebannerView->LoadAd(*SimpleBannerRequest);
    v->logSimpleEvent("SDK_BannerShowRequested");
}

void AdmobBanners::hideBanner() {
    Vantora* v = Vantora::Instance();
    if (!v) return;
    v->bannerHideCallSent = true;
    v->bannerBeingShown = false;
    if (SimplebannerView) {
        m_simpleSubs.Clear();
        SimplebannerView->Destroy();
        SimplebannerView.reset();
        log("Hiding BannerAds");
    }
}

void AdmobBanners::showBigBanner(sky::admob::AdPosition bigBannerPosition) {
    Vantora* v = Vantora::Instance();
    if (!v) return;
    v->bigBannerHideCallSent = false;
    CurrentBigBannerPosition = bigBannerPosition;
    if (!v->AdsSDKInitialized) {
        log("SDK is not Initialized. Make sure you have called init function.");
        return;
    }
    if (BigBannerView) {
        m_bigSubs.Clear();
        BigBannerView->Destroy();
    }
    BigBannerView = AdNetworks::Of(world()).admob()->CreateBannerView(
        v->AdmobBigBannerID, sky::admob::AdSize::MediumRectangle(), CurrentBigBannerPosition);
    SubscribeBig(*BigBannerView);
    BigBannerRequest = std::make_shared<sky::admob::AdRequest>();
    BigBannerView->LoadAd(*BigBannerRequest);
    v->logSimpleEvent("SDK_BigBannerShowRequested");
}

void AdmobBanners::hideBigBanner() {
    Vantora* v = Vantora::Instance();
    if (!v) return;
    v->bigBannerHideCallSent = true;
    v->BigbannerBeingShown = false;
    if (BigBannerView) {
        m_bigSubs.Clear();
        BigBannerView->Destroy();
        BigBannerView.reset();
        log("Hiding BigBannerAds: ");
    }
}

void AdmobBanners::SimpleHandleOnAdLoaded() {
    log("BannerHandleAdLoaded event received");
    Vantora* v = Vantora::Instance();
    if (!v) return;
    if (v->bannerHideCallSent) {
        hideBanner();
        v->bannerHideCallSent = false;
    } else {
        v->logSimpleEvent("SDK_SimpleBannerShown");
        v->bannerBeingShown = true;
    }
}

void AdmobBanners::SimpleHandleOnAdFailedToLoad(const sky::admob::LoadAdError& error) {
    log("BannerHandleFailedToReceiveAd event received with message: " + error.GetMessage());
    if (Vantora* v = Vantora::Instance()) v->logSimpleEvent("SDK_BannerFailedtoLoad");
}

void AdmobBanners::SimpleHandleOnAdOpened() { log("BannerHandleAdOpened event received"); }
void AdmobBanners::SimpleHandleOnAdClosed() { log("BannerHandleAdClosed event received"); }

void AdmobBanners::onBannerAdPaid(const sky::admob::AdValue& value) {
    log("onBannerAdPaid " + detail::NumberText(static_cast<float>(value.value / 1000000.0)) + " " + value.currencyCode);
}

void AdmobBanners::BigHandleOnAdLoaded() {
    log("BigBannerHandleAdLoaded event received");
    Vantora* v = Vantora::Instance();
    if (!v) return;
    if (v->bigBannerHideCallSent) {
        hideBigBanner();
        v->bigBannerHideCallSent = false;
    } else {
        v->logSimpleEvent("SDK_BigBannerShown");
        v->BigbannerBeingShown = true;
    }
}

void AdmobBanners::BigHandleOnAdFailedToLoad(const sky::admob::LoadAdError& error) {
    log("BigBannerHandleFailedToReceiveAd event received with message: " + error.GetMessage());
    if (Vantora* v = Vantora::Instance()) v->logSimpleEvent("SDK_BigBanerFailedtoLoad");
}

void AdmobBanners::BigHandleOnAdOpened() { log("BigBannerHandleAdOpened event received"); }
void AdmobBanners::BigHandleOnAdClosed() { log("BigBannerHandleAdClosed event received"); }

void AdmobBanners::onBigBannerAdPaid(const sky::admob::AdValue& value) {
    log("onBigBannerAdPaid " + detail::NumberText(static_cast<float>(value.value / 1000000.0)) + " " + value.currencyCode);
}

void AdmobBanners::Reflect(sky::TypeBuilder<AdmobBanners>& t) {
    t.Field("CurrentSimpleBannerPosition", &AdmobBanners::CurrentSimpleBannerPosition)
        .Field("CurrentBigBannerPosition", &AdmobBanners::CurrentBigBannerPosition)
        .Field("isCurrentoverRideFirebaseSize", &AdmobBanners::isCurrentoverRideFirebaseSize)
        .Op("hideBanner", &AdmobBanners::hideBanner)
        .Op("hideBigBanner", &AdmobBanners::hideBigBanner);
}

}  // namespace vantora
