#pragma once
// The base of every ad manager: the main-thread hop its notices go through, the library it
// works for (resolved once, see LibraryLink), and its log operation. ManagerSingleton adds the
// scene-singleton accessor that each manager claims when it wakes.
//
// Main thread.
#include "monetisation/ads/detail/LibraryLink.h"
#include "monetisation/ads/detail/MainThreadHop.h"
#include "platform/core/Component.h"
#include "platform/core/Singleton.h"
#include "platform/sdk/ads/AdMob.h"
#include "platform/sdk/ads/AppLovinMax.h"

#include <memory>

#include <string_view>

namespace vantora::detail {

class AdManager : public sky::Component {
public:
    // Forwards to Vantora's log.
    void log(std::string_view msg) { Vantora::Log(msg); }

    void Awake() override { m_hop.Bind(world()); }
    void OnDestroy() override { m_hop.Unbind(); }

protected:
    // The world's two ad networks (AdNetworks::Of), MAX kept once asked for: its SDK-wide
    // notices must outlive the manager's subscriptions to them.
    sky::max::MaxSdk& Max();
    sky::admob::MobileAds& Admob();

    MainThreadHop m_hop;
    LibraryLink m_lib;

private:
    std::shared_ptr<sky::max::MaxSdk> m_max;
};

// `Instance()` of the manager T built on Base: the slot T claims when it wakes, or the first T
// of the loaded scenes.
template <class T, class Base> class ManagerSingleton : public Base {
public:
    using Base::Base;
    static T* Instance() { return s_instance.Get(); }
    void Awake() override {
        Base::Awake();
        s_instance.Claim(static_cast<T*>(this));
    }

private:
    static inline sky::SceneSingleton<T> s_instance;
};

}  // namespace vantora::detail
