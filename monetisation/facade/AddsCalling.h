#pragma once
// The game's only way into the ads and the analytics of its level events. Fixes the banner
// positions the game's screens use and forwards to Vantora. Callers fetch Instance() and skip
// the call when it is empty, so a scene without the facade shows no ads.
#include "platform/core/Component.h"
#include "platform/core/Singleton.h"
#include "platform/reflect/Registry.h"

#include <functional>
#include <string>

namespace vantora {

class AddsCalling : public sky::Component {
public:
    static AddsCalling* Instance();

    void ShowBanner();
    void HideBanner();
    void ShowBigBanner();
    void HideBigBanner();
    void ShowInterestitial();
    // RewardedComplete only after a video whose reward was earned has closed; RewardedFailed at
    // once when no video was ready. Neither when the library is not ready or offline.
    void ShowRewardedVideoAd(std::function<void()> RewardedComplete, std::function<void()> RewardedFailed);
    // RewardedCanceled is accepted and never called.
    void ShowRewardedInterstiatial(std::function<void()> RewardedComplete, std::function<void()> RewardedCanceled,
                                   std::function<void()> RewardedFailed);
    void Log(const std::string& msg);
    void ParameterizedLog(const std::string& EventName, const std::string& ParameterName, const std::string& ParameterValue);

    void Awake() override;
    static void Reflect(sky::TypeBuilder<AddsCalling>& t);

private:
    static inline sky::SceneSingleton<AddsCalling> instance;
};

}  // namespace vantora
