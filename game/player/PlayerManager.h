#pragma once
// Keeps exactly one player rig switched on (entry 0 the hero, entry 1 the car), knows the
// current player's body, and performs the two transitions behind the fader: getting into a
// parked car (SwitchToCar) and getting out (ExitCar, leaving a parked DummyCar behind).
// Scene singleton; the game always begins on foot, 0.25 s after the manager is created.
#include "game/player/PlayerData.h"
#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/Singleton.h"
#include "platform/reflect/Registry.h"

#include <vector>

namespace sky {
class HudNavigationSystem;
}

namespace skyline {

class PlayerManager : public sky::Component {
public:
    static PlayerManager* Instance() { return instance.Get(); }

    // Its tracked player transform follows every switch.
    sky::Ref<sky::HudNavigationSystem> HudSystem;
    // The rigs; at least two.
    std::vector<PlayerData> Players;
    // A parked car left where the player gets out.
    sky::Template DummyCar;
    // The root of the body the player controls now; set at the start of every switch.
    sky::Ref<sky::Transform> CurrentPlayer;

    void SwitchPlayer(int Index);
    // Switches every rig off, then rig Index on 0.25 s of real time later.
    sky::Routine ChangePlayer(int Index);
    void OffAllPlayers();
    // Gives CurrentPlayer the position and rotation of Target in one step.
    void SetPosition(sky::Transform* Target);
    void ExitCar();
    sky::Routine SwitchToCharacterWithDummyCar();
    // The car rig (entry 1) takes the paint of `parked`'s car figure, so the player drives the
    // car he walked up to; the car left behind on getting out wears the rig's paint in turn.
    // Nothing happens where either has no car figure.
    void PaintCarLike(const sky::GameObject& parked);

    void Awake() override;
    static void Reflect(sky::TypeBuilder<PlayerManager>& t);

private:
    static inline sky::SceneSingleton<PlayerManager> instance;
};

}  // namespace skyline
