#pragma once
// The two ad networks of one World, AdMob and AppLovin MAX, reached through their interfaces.
//
// AdNetworks is an engine subsystem (created on first use by AdNetworks::Of(world)); both
// networks start as their local sandboxes, which share one full-screen stage and one banner
// list (AdSandbox) and advance with the engine's real time at the start of every frame. Tests
// replace a network with a double through SetAdMob / SetMax before the code under test first
// asks for it. In a window world it also puts the sandboxes on screen (AdOverlay) and keeps
// their screen size current. See docs/ads.md for the sandbox settings and console steering.
#include "platform/core/World.h"
#include "platform/sdk/ads/AdMob.h"
#include "platform/sdk/ads/AppLovinMax.h"

#include <memory>

namespace sky::sdk {

class AdSandbox;
class AdOverlay;
class AdMobSandbox;
class MaxSandbox;

class AdNetworks final : public Subsystem {
public:
    explicit AdNetworks(World& world);
    ~AdNetworks() override;

    static AdNetworks& Of(World& world) { return world.System<AdNetworks>(); }

    void PollInput() override;

    std::shared_ptr<admob::MobileAds> admob();
    std::shared_ptr<max::MaxSdk> max();
    void SetAdMob(std::shared_ptr<admob::MobileAds> n) { m_admob = std::move(n); }
    void SetMax(std::shared_ptr<max::MaxSdk> n) { m_max = std::move(n); }

    // The shared sandbox state, and each network's sandbox (nullptr when replaced).
    AdSandbox& sandbox() { return *m_sandbox; }
    AdMobSandbox* admobSandbox();
    MaxSandbox* maxSandbox();
    // The sandboxes' drawing and presses; nullptr in headless worlds.
    AdOverlay* overlay() { return m_overlay.get(); }

private:
    World& m_world;
    std::shared_ptr<AdSandbox> m_sandbox;
    std::shared_ptr<admob::MobileAds> m_admob;
    std::shared_ptr<max::MaxSdk> m_max;
    std::unique_ptr<AdOverlay> m_overlay;
};

}  // namespace sky::sdk
