#pragma once
// Value types of the two ad networks that the library's settings and requests carry.
#include "platform/reflect/FieldTraits.h"

namespace sky::admob {

// Where an AdMob banner view sits on the screen.
enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

// An AdMob ad size in density-independent pixels. Width -1 means the full screen width.
struct AdSize {
    int width = 320;
    int height = 50;
    bool adaptive = false;
    friend bool operator==(const AdSize&, const AdSize&) = default;
    static AdSize Banner() { return {320, 50, false}; }
    static AdSize MediumRectangle() { return {300, 250, false}; }
};

}  // namespace sky::admob

namespace sky::max {

enum class BannerPosition { TopLeft, TopCenter, TopRight, Centered, CenterLeft, CenterRight, BottomLeft, BottomCenter, BottomRight };
enum class AdViewPosition { TopLeft, TopCenter, TopRight, Centered, CenterLeft, CenterRight, BottomLeft, BottomCenter, BottomRight };

}  // namespace sky::max

namespace sky {
template <> struct EnumNames<admob::AdPosition> {
    static constexpr const char* names[] = {"Top", "Bottom", "TopLeft", "TopRight", "BottomLeft", "BottomRight", "Center"};
};
template <> struct EnumNames<max::BannerPosition> {
    static constexpr const char* names[] = {"TopLeft", "TopCenter", "TopRight", "Centered", "CenterLeft",
                                            "CenterRight", "BottomLeft", "BottomCenter", "BottomRight"};
};
template <> struct EnumNames<max::AdViewPosition> {
    static constexpr const char* names[] = {"TopLeft", "TopCenter", "TopRight", "Centered", "CenterLeft",
                                            "CenterRight", "BottomLeft", "BottomCenter", "BottomRight"};
};
}  // namespace sky
