#pragma once
// Whether the device can reach a network, and how.
namespace sky::sdk {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

class Reachability {
public:
    virtual ~Reachability() = default;
    // Main thread; cheap enough to call at every ad request.
    virtual NetworkReachability Current() const = 0;
};

}  // namespace sky::sdk
