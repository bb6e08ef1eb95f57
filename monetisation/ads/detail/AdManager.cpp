/*
 * Looks up the ad networks of the manager's world, keeping MAX after the first call and fetching
 * AdMob each time.
 */
#include "monetisation/ads/detail/AdManager.h"

#include "platform/sdk/ads/AdNetworks.h"

namespace vantora::detail {

sky::max::MaxSdk& AdManager::Max() {
    if (!m_max) m_max = sky::sdk::AdNetworks::Of(world()).max();
    return *m_max;
}

sky::admob::MobileAds& AdManager::Admob() { return *sky::sdk::AdNetworks::Of(world()).admob(); }

}  // namespace vantora::detail
