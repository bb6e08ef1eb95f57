#pragma once
// The ears of the scene: 3D sounds are heard from the first enabled listener's position and
// orientation. The global volume scales every sound of the world (the menu's sound switch);
// it belongs to the world, not to a listener, so it lasts across scene loads.
#include "platform/core/Component.h"
#include "platform/reflect/Registry.h"

namespace sky {

class World;

class AudioListener final : public Component {
public:
    // Global volume 0..1 of the current world (or the given one).
    static float volume(World* world = nullptr);
    static void SetVolume(float volume, World* world = nullptr);

    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(TypeBuilder<AudioListener>&) {}
};

}  // namespace sky
