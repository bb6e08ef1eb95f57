#pragma once
// What both banner managers (AdmobBanners, MaxBanners) do to the library's flags of one banner
// slot, the standard banner or the big banner: a show request forgets an earlier hide request
// and waits for the ad SDKs, a hide request is remembered and the banner counts as hidden, and
// a loaded notice hides the banner again when a hide request came in meanwhile.
#include "monetisation/core/Vantora.h"
#include "monetisation/detail/Text.h"
#include "platform/reflect/Registry.h"

#include <functional>
#include <string>

namespace vantora::detail {

struct BannerSlot {
    bool Vantora::*hideCallSent;
    bool Vantora::*beingShown;
    // Logged when a show request comes before the ad SDKs are ready.
    const char* notInitialisedLine;

    // A show request; false (logged) while the ad SDKs are not ready.
    bool Requested(Vantora& v) const {
        v.*hideCallSent = false;
        if (v.AdsSDKInitialized) return true;
        v.log(notInitialisedLine);
        return false;
    }
    void Hidden(Vantora& v) const {
        v.*hideCallSent = true;
        v.*beingShown = false;
    }
    // A loaded notice: `hide` when a hide request is pending, else the banner is shown (and
    // `shownEvent`, when given, logged).
    void Loaded(Vantora& v, const std::function<void()>& hide, const char* shownEvent = nullptr) const {
        if (v.*hideCallSent) {
            hide();
            v.*hideCallSent = false;
        } else {
            if (shownEvent) v.logSimpleEvent(shownEvent);
            v.*beingShown = true;
        }
    }
};

inline constexpr BannerSlot kStandardBanner{&Vantora::bannerHideCallSent, &Vantora::bannerBeingShown,
                                            "SDK is not Initialized. Make sure you have called init funtion."};
inline constexpr BannerSlot kBigBanner{&Vantora::bigBannerHideCallSent, &Vantora::BigbannerBeingShown,
                                       "SDK is not Initialized. Make sure you have called init function."};

// The standard banner's request: the size line, and bannerCalledBeforeInit when the ad SDKs are
// not ready yet.
inline bool StandardBannerRequested(Vantora& v, bool overRideFirebaseSize) {
    v.bannerHideCallSent = false;
    v.log(std::string("Banner Size is Adaptive:") + BoolText(v.isBannerAdaptive) +
          " Unless it is Overridden: Override Value is " + BoolText(overRideFirebaseSize));
    if (!v.AdsSDKInitialized) v.bannerCalledBeforeInit = true;
    return kStandardBanner.Requested(v);
}

// The fields and operations both banner managers show the registry.
template <class T> void ReflectBannerManager(sky::TypeBuilder<T>& t) {
    t.Field("CurrentSimpleBannerPosition", &T::CurrentSimpleBannerPosition)
        .Field("CurrentBigBannerPosition", &T::CurrentBigBannerPosition)
        .Op("hideBanner", &T::hideBanner)
        .Op("hideBigBanner", &T::hideBigBanner);
}

}  // namespace vantora::detail
