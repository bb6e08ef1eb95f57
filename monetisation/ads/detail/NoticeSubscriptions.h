#pragma once
// The network notices one manager listens to. Each handler is handed to the main thread
// through the manager's MainThreadHop, and every one is removed again by Clear (a manager
// clears its subscriptions when it is destroyed, and before it lets go of a view whose notices
// it took).
//
// MAX raises its notices SDK-wide, one set per ad kind; a manager names its handlers for one
// kind in a MaxHandlers table and Bind subscribes them all at once.
#include "monetisation/ads/detail/MainThreadHop.h"
#include "platform/sdk/ads/AppLovinMax.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vantora::detail {

// The shapes of MAX's notices, written once: a manager declares its handlers with them
// (`detail::MaxAdNotice OnLoaded, OnHidden;`) and MaxHandlers points at them.
using MaxAdNotice = void(const std::string& adUnitId, const sky::max::AdInfo& adInfo);
using MaxErrorNotice = void(const std::string& adUnitId, const sky::max::ErrorInfo& errorInfo);
using MaxDisplayFailedNotice = void(const std::string& adUnitId, const sky::max::ErrorInfo& errorInfo,
                                    const sky::max::AdInfo& adInfo);
using MaxRewardNotice = void(const std::string& adUnitId, const sky::max::Reward& reward, const sky::max::AdInfo& adInfo);

// The handlers of a manager T for one MAX ad kind; a null entry leaves that notice alone.
template <class T> struct MaxHandlers {
    using Info = MaxAdNotice T::*;
    Info loaded = nullptr;
    MaxErrorNotice T::*loadFailed = nullptr;
    Info displayed = nullptr;
    MaxDisplayFailedNotice T::*displayFailed = nullptr;
    Info clicked = nullptr;
    Info hidden = nullptr;
    Info revenuePaid = nullptr;
    MaxRewardNotice T::*receivedReward = nullptr;
};

class NoticeSubscriptions {
public:
    explicit NoticeSubscriptions(const MainThreadHop& hop) : m_hop(hop) {}
    NoticeSubscriptions(const NoticeSubscriptions&) = delete;
    NoticeSubscriptions& operator=(const NoticeSubscriptions&) = delete;
    ~NoticeSubscriptions() { Clear(); }

    // Subscribes `handler` to `event`, which must outlive this subscription.
    template <class Event, class F> void Add(Event& event, F handler) {
        int id = event.Add(m_hop.Wrap(std::move(handler)));
        m_removers.push_back([&event, id] { event.Remove(id); });
    }

    // Subscribes the non-null handlers of `h` on `self` to one MAX ad kind's notices.
    template <class T> void Bind(sky::max::AdNotices& n, T* self, const MaxHandlers<T>& h) {
        using sky::max::AdInfo;
        using sky::max::ErrorInfo;
        auto info = [&](auto& event, typename MaxHandlers<T>::Info f) {
            if (f) Add(event, [self, f](std::string u, AdInfo i) { (self->*f)(u, i); });
        };
        info(n.OnAdLoadedEvent, h.loaded);
        if (auto f = h.loadFailed) Add(n.OnAdLoadFailedEvent, [self, f](std::string u, ErrorInfo e) { (self->*f)(u, e); });
        info(n.OnAdDisplayedEvent, h.displayed);
        if (auto f = h.displayFailed)
            Add(n.OnAdDisplayFailedEvent, [self, f](std::string u, ErrorInfo e, AdInfo i) { (self->*f)(u, e, i); });
        info(n.OnAdClickedEvent, h.clicked);
        info(n.OnAdHiddenEvent, h.hidden);
        info(n.OnAdRevenuePaidEvent, h.revenuePaid);
        if (auto f = h.receivedReward)
            Add(n.OnAdReceivedRewardEvent, [self, f](std::string u, sky::max::Reward r, AdInfo i) { (self->*f)(u, r, i); });
    }

    bool empty() const { return m_removers.empty(); }
    void Clear() {
        for (auto& remove : m_removers) remove();
        m_removers.clear();
    }

private:
    const MainThreadHop& m_hop;
    std::vector<std::function<void()>> m_removers;
};

}  // namespace vantora::detail
