#pragma once
// What the interstitial and rewarded-video managers share: the network that serves their ad
// kind, the MAX notices of that kind (subscribed once, at start, whichever network serves the
// kind then, so that a later remote switch still reaches the manager), the AdMob load and the
// notices of each loaded AdMob ad, the close and revenue steps, and the MAX load back-off.
//
// Main thread; every notice is handed to the main thread before it touches any state.
#include "monetisation/ads/detail/LibraryLink.h"
#include "monetisation/ads/detail/MainThreadHop.h"
#include "monetisation/ads/detail/NoticeSubscriptions.h"
#include "platform/core/Component.h"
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

class FullScreenAdManager : public sky::Component {
public:
    // Failed MAX loads so far; never reset.
    int retryAttempt = 0;
    // Seconds (game time) until the next MAX load retry.
    double retryDelay = 0;

    void log(std::string_view msg);
    // Whether MAX's notices of this ad kind reach the manager (from its start on).
    bool maxNoticesSubscribed() const { return !m_maxNotices.empty(); }

    void Awake() override;
    void OnDestroy() override;

protected:
    // The manager's load operation (the one a close and a MAX retry call).
    virtual void LoadNext() = 0;
    // An AdMob ad of this kind closed (after the shared close step's reload and before the
    // open-ad pause lifts).
    virtual void AdmobClosed() = 0;

    // The MAX notices of this kind, for `self`'s handlers.
    template <class T> void SubscribeMax(sky::max::AdNotices sky::max::MaxSdk::*kind, T* self, const MaxHandlers<T>& h) {
        m_maxNotices.Bind(Max().*kind, self, h);
    }

    // Destroys the held AdMob ad (the field keeps it until a new one loads) and loads the next
    // through `load(request, done)`; a loaded ad is stored in `held` and its notices subscribed.
    template <class Ad, class Load> void LoadAdmob(std::shared_ptr<Ad>& held, const AdmobLines& lines, Load load) {
        if (held) held->Destroy();
        sky::admob::AdRequest request;
        load(request, m_hop.Wrap([this, &held, &lines](std::shared_ptr<Ad> ad, std::optional<sky::admob::LoadAdError> error) {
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

    sky::max::MaxSdk& Max();
    sky::admob::MobileAds& Admob();

    MainThreadHop m_hop;
    NoticeSubscriptions m_maxNotices{m_hop};
    LibraryLink m_lib;

private:
    void AdmobLoadFailed(const AdmobLines& lines, const std::string& message);
    void SubscribeAdmob(sky::admob::FullScreenAd& ad, const AdmobLines& lines);
    std::shared_ptr<sky::max::MaxSdk> m_max;
};

}  // namespace vantora::detail
