#pragma once
// The sandbox ad networks on screen: the full-screen ad (a "Test Ad" card over the whole game,
// naming its network and kind, with the rewarded video's countdown to its reward and the close
// control once the sandbox shows it) and the visible banners and MRECs at their anchored
// positions, drawn above every canvas as a UI layer.
//
// Presses: a release on the close control closes the ad (CloseFullScreen), a release on the
// card clicks it (ClickFullScreen), a release on a banner clicks that banner; a press counts
// only when it is released on what it started on. While a full-screen ad is up it takes every
// press, so nothing underneath reacts. Outside the ads presses go on to the canvases.
//
// AdNetworks makes one in window worlds only and keeps the sandbox's screen size current
// (on creation and each frame, so resizes reach the sandbox before the frame's Update).
// Headless worlds get none: nothing is drawn, the sandbox state stays as it is and game time
// runs on while an ad shows (the sandbox closes it on its own clock).
#include "platform/core/World.h"
#include "platform/sdk/ads/sandbox/AdSandbox.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiLayer.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>

namespace sky::sdk {

// Where a banner or MREC sits, in screen pixels (bottom-left origin), for a screen of
// `screenWidth` x `screenHeight` pixels at `pixelsPerDp` (> 0). The position is read as the
// owning network's kind: admob::AdPosition for AdMob views, max::BannerPosition for MAX
// banners and max::AdViewPosition for MAX MRECs. nullopt for a position outside its kind.
std::optional<Rect> BannerScreenRect(const BannerAdView& banner, int screenWidth, int screenHeight, float pixelsPerDp);

// The full-screen ad's parts, in screen pixels (bottom-left origin): the card in the middle
// (the ad's clickable body) and the close control in the top-right corner, clear of the card.
struct FullScreenAdLayout {
    Rect screen;
    Rect card;
    Rect close;
};
FullScreenAdLayout LayoutFullScreenAd(int screenWidth, int screenHeight);

// What the card says: "Test Ad", the network ("AdMob", "AppLovin MAX"), the kind
// ("Interstitial", "Rewarded video", "App open") and, for a rewarded video, the countdown to
// its reward ("Reward in 7 s", then "Reward earned"); empty for the other kinds. `now` is the
// sandbox's real time.
struct FullScreenAdLabels {
    std::string title, network, kind, countdown;
};
FullScreenAdLabels LabelFullScreenAd(const FullScreenAdView& ad, double now);

class AdOverlay final : public UiLayer {
public:
    // Registers with the world's UiSystem (made if missing) and passes the screen size to
    // `sandbox`, which must outlive the overlay.
    AdOverlay(World& world, AdSandbox& sandbox);
    ~AdOverlay() override;
    AdOverlay(const AdOverlay&) = delete;
    AdOverlay& operator=(const AdOverlay&) = delete;

    // Screen pixels per density-independent pixel: 1 by default; 0.25 to 8, anything else is
    // refused with a console error. Takes effect at once (screen size included).
    bool SetPixelsPerDp(float pixelsPerDp);
    float pixelsPerDp() const { return m_pixelsPerDp; }

    // Passes the screen's size in dp to the sandbox when it changed since the last call.
    void SyncScreenSize();

    // Holds the world's game time (Time::held) while a full-screen ad covers the screen and
    // lets it go once the ad is closed, so a player watching a rewarded video mid-fight is not
    // hit meanwhile. AdNetworks calls it each frame after the sandbox's tick, before Update.
    void SyncGameHold();

    void DrawLayer(UiDrawContext& context) override;
    bool HandleLayerPointer(const PointerEvent& event) override;
    // The visible banners and MRECs (a MAX banner's painted row across the screen).
    void AddCoveredAreas(int screenWidth, int screenHeight, std::vector<Rect>& out) const override;

private:
    enum class Target { None, Close, Card, Banner };
    struct Press {
        Target target = Target::None;
        uint64_t id = 0;  // the full-screen ad's or the banner's
    };
    Press PressAt(const Vector2& p) const;

    World& m_world;
    AdSandbox& m_sandbox;
    bool m_holding = false;  // this overlay set Time::held
    float m_pixelsPerDp = 1;
    int m_sentWidth = 0, m_sentHeight = 0;
    std::map<int, Press> m_presses;   // pointer id -> what it went down on
    std::set<uint64_t> m_reportedBad;  // banners whose position was reported once
};

}  // namespace sky::sdk
