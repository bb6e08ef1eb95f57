#pragma once
// The hero's melee combos. Each attack key picks a combo list; an accepted press plays the next
// blow of that list through the blow's override controller, and the blow's impact (an animation
// event calling HitEvent) arms the fist volume. Presses less than 0.5 s apart are dropped; a
// combo not continued within 1 s after its blow has played out resets, and for 0.5 s after a
// reset no attack is accepted.
#include "game/player/Combos.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/SceneEvent.h"
#include "platform/physics/Layers.h"
#include "platform/reflect/Registry.h"

#include <vector>

namespace sky {
class Animator;
class AudioSource;
}  // namespace sky

namespace skyline {

class HitCollider;

class CombatSystem : public sky::Component {
public:
    sky::Ref<HitCollider> m_HitCollider;
    sky::Ref<sky::AudioSource> SoundSource;
    std::vector<sky::AssetRef<sky::AudioClip>> AttackSounds;
    // Index 0 is played by the first attack key, index 1 by the second.
    std::vector<Combos> Combo;
    // Game seconds of the last accepted press and of the last combo reset.
    float m_LastClickedTime = 0;
    float m_LastComboEnd = 0;
    // The next blow of the current list; shared by both lists.
    int m_ComboCounter = 0;
    sky::Ref<sky::Animator> m_Animator;
    // Layers searched for an enemy to face.
    sky::LayerMask m_EnemyMask;
    // Raised at every blow's impact.
    sky::SceneEvent OnAttack;
    int CurrentCombo = 0;

    void Attack(int ComboIndex);
    // Every frame: schedules EndCombo 1 s ahead while an "Attack"-tagged state has played out.
    void ExitAttack();
    // The impact of a blow (animation event).
    void HitEvent();
    void EndCombo();
    // Turns the hero towards the first collider within 10 units when it is a living enemy.
    void SetLookAt();

    void Start() override;
    static void Reflect(sky::TypeBuilder<CombatSystem>& t);
};

}  // namespace skyline
