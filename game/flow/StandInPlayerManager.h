#pragma once
// A stand-in for the hero module's player manager, registered as "PlayerManager" only while
// no other component has that name, so the flow's scenes run before the hero lands. It knows
// the current player's body and teleports it; StandInPlayerBody walks that body on the
// "Horizontal"/"Vertical" axes. Delete both (and their registration) once game/player/
// provides PlayerManager.
#include "platform/core/Component.h"
#include "platform/core/Singleton.h"
#include "platform/reflect/Registry.h"

namespace skyline::standin {

class PlayerManager : public sky::Component {
public:
    static PlayerManager* Instance() { return instance.Get(); }

    // The body the player controls now.
    sky::Ref<sky::Transform> CurrentPlayer;

    // Gives CurrentPlayer the position and rotation of Target in one step.
    void SetPosition(sky::Transform* Target);

    void Awake() override { instance.Claim(this); }
    static void Reflect(sky::TypeBuilder<PlayerManager>& t);

private:
    static inline sky::SceneSingleton<PlayerManager> instance;
};

class StandInPlayerBody : public sky::Component {
public:
    // Metres per second at full deflection, game time.
    float speed = 6;

    void Update() override;
    static void Reflect(sky::TypeBuilder<StandInPlayerBody>& t) { t.Field("speed", &StandInPlayerBody::speed); }
};

}  // namespace skyline::standin
