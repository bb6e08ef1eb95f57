#include "platform/sdk/ads/AdNetworks.h"

#include "platform/sdk/Services.h"
#include "platform/sdk/ads/AdOverlay.h"
#include "platform/sdk/ads/sandbox/AdMobSandbox.h"
#include "platform/sdk/ads/sandbox/AdSandbox.h"
#include "platform/sdk/ads/sandbox/MaxSandbox.h"

namespace sky::sdk {

AdNetworks::AdNetworks(World& world) : m_world(world) {
    // Services first, so its worker stops before the sandboxes go.
    Services& services = Services::Of(world);
    SandboxContext ctx{&world.settings(), &world.console(), &services.mainThread(), &services.worker(),
                       services.clock(), services.defaultThreading()};
    m_sandbox = std::make_shared<AdSandbox>(ctx, world.options().headless);
    // The library's clock may be swapped after the networks exist (tests fix it).
    Services* s = &services;
    m_sandbox->SetUtcClock([s] { return s->clock()->Now(); });
    if (!world.options().headless) m_overlay = std::make_unique<AdOverlay>(world, *m_sandbox);
}

AdNetworks::~AdNetworks() = default;

void AdNetworks::PollInput() {
    // A resize has reached the Screen by now; banners sized this frame see the new size.
    if (m_overlay) m_overlay->SyncScreenSize();
    m_sandbox->Tick(m_world.time.unscaledTime);
    if (m_overlay) m_overlay->SyncGameHold();
}

std::shared_ptr<admob::MobileAds> AdNetworks::admob() {
    if (!m_admob) m_admob = std::make_shared<AdMobSandbox>(m_sandbox);
    return m_admob;
}

std::shared_ptr<max::MaxSdk> AdNetworks::max() {
    if (!m_max) m_max = std::make_shared<MaxSandbox>(m_sandbox);
    return m_max;
}

AdMobSandbox* AdNetworks::admobSandbox() { return dynamic_cast<AdMobSandbox*>(admob().get()); }
MaxSandbox* AdNetworks::maxSandbox() { return dynamic_cast<MaxSandbox*>(max().get()); }

}  // namespace sky::sdk
