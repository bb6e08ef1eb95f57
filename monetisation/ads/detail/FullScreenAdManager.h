#pragma once
// What the interstitial and rewarded-video managers share: the network that serves their ad
// kind, the MAX notices of that kind (subscribed once, at start, whichever network serves the
// kind then, so that a later remote switch still reaches the manager), the AdMob load and the
// notices of each loaded AdMob ad, the close and revenue steps, and the MAX load back-off.
//
// Main thread; every notice is handed to the main thread before it touches any state.
#include "monetisation/ads/detail/AdManager.h"
#include "monetisation/ads/detail/NoticeSubscriptions.h"
#include "platform/reflect/Registry.h"
#include "platform/sdk/ads/AdMob.h"
#include "platform/sdk/ads/AppLovinMax.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vantora::detail {

// The log lines and events of one kind's AdMob notices; a null entry is not logged. Static
// storage: notices read it long after the load started.
struct AdmobLines {
    const char* loading;         // before every load result
    const char* loadFailed;      // + the error's message
    const char* loadFailedEvent;
    const char* loaded;
    const char* opened;
    const char* openedEvent;
    const char* impression;
    const char* clicked;
    const char* clickedEvent;
    const char* failedToShow;    // + the error's message
    const char* paid;
    const char* paidEvent;       // after the paid step
    const char* closed;
};

// Which library settings and MAX calls belong to one full-screen ad kind.
struct FullScreenKind {
    bool Vantora::*admobServes;
    std::string Vantora::*maxUnit;
    sky::max::AdNotices sky::max::MaxSdk::*maxNotices;
    void (sky::max::MaxSdk::*maxLoad)(const std::string&);
    bool (sky::max::MaxSdk::*maxReady)(const std::string&);
};

class FullScreenAdManager : public AdManager {
public:
    // `handlers` (static storage) are `self`'s for the kind's MAX notices, subscribed at Start.
    template <class T>
    FullScreenAdManager(const FullScreenKind& kind, T* self, const MaxHandlers<T>& handlers)
        : m_kind(kind), m_subscribeMax([this, self, &handlers] { m_maxNotices.Bind(Max().*m_kind.maxNotices, self, handlers); }) {}

    // Failed MAX loads so far; never reset.
    int retryAttempt = 0;
    // Seconds (game time) until the next MAX load retry.
    double retryDelay = 0;

    // Whether MAX's notices of this ad kind reach the manager (from its start on).
    bool maxNoticesSubscribed() const { return !m_maxNotices.empty(); }

    void Start() override { m_subscribeMax(); }
    void OnDestroy() override;

protected:
    // The AdMob ad held (loaded, or last loaded), or nullptr.
    virtual sky::admob::FullScreenAd* HeldAdmobAd() const = 0;
    // The kind's AdMob load operation.
    virtual void LoadAdmobAd() = 0;
    // The manager's load operation (the one a close and a MAX retry call).
    virtual void LoadNext() = 0;
    // An AdMob ad of this kind closed (after the shared close step's reload and before the
    // open-ad pause lifts).
    virtual void AdmobClosed() = 0;

    bool AdmobServes(Vantora& lib) const { return lib.*m_kind.admobServes; }
    // Loads one ad from the network that serves the kind now.
    void LoadFromServingNetwork();
    // Whether the serving network holds an ad that can be shown now.
    bool ServingNetworkReady(Vantora& lib);
    // Whether an ad can be shown now; when not, starts the next load (LoadNext).
    bool ReadyOrLoadNext();
    const std::string& MaxUnit(Vantora& lib) const { return lib.*m_kind.maxUnit; }

    // Destroys the held AdMob ad (the field keeps it until a new one loads) and loads the next
    // for the library's `unit` through MobileAds' `load`; a loaded ad is stored in `held` and
    // its notices subscribed.
    template <class Ad, class Done>
    void LoadAdmob(std::shared_ptr<Ad>& held, const AdmobLines& lines, std::string Vantora::*unit,
                   void (sky::admob::MobileAds::*load)(const std::string&, const sky::admob::AdRequest&, Done)) {
        Vantora* v = m_lib.get();
        if (!v) return;
        if (held) held->Destroy();
        sky::admob::AdRequest request;
        (Admob().*load)(v->*unit, request,
                        m_hop.Wrap([this, &held, &lines](std::shared_ptr<Ad> ad, std::optional<sky::admob::LoadAdError> error) {
                            if (lines.loading) log(lines.loading);
                            if (!ad || error) {
                                AdmobLoadFailed(lines, error ? error->GetMessage() : std::string());
                                return;
                            }
                            held = ad;
                            log(lines.loaded);
                            SubscribeAdmob(*ad, lines);
                        }));
    }

    // The close of a full-screen ad: `line`, then the library's close step around `deliver`.
    void Closed(const char* line, const std::function<void()>& deliver);
    // A MAX revenue notice: the "ad_impression" event, the paid step, then `shownEvent` if any.
    void MaxRevenuePaid(const std::string& adUnitId, const sky::max::AdInfo& info, const char* shownEvent);
    // A failed MAX load: counts it and calls `method` by name after 2^min(6, failures) game
    // seconds (2, 4, ... 64).
    void RetryMaxLoad(const char* method);
    // Lifts the open-ad pause (a show that failed).
    void ShowFailed();
    // Logs an analytics event through the library.
    void Event(const char* name);

    NoticeSubscriptions m_maxNotices{m_hop};

private:
    void AdmobLoadFailed(const AdmobLines& lines, const std::string& message);
    void SubscribeAdmob(sky::admob::FullScreenAd& ad, const AdmobLines& lines);
    FullScreenKind m_kind;
    std::function<void()> m_subscribeMax;
};

// The fields both managers show the registry.
template <class T> void ReflectFullScreenAdManager(sky::TypeBuilder<T>& t) {
    t.Field("retryAttempt", &T::retryAttempt).Field("retryDelay", &T::retryDelay);
}

}  // namespace vantora::detail
