#pragma once
// A bullet that flies straight at constant speed without a physics body. Each frame it tests the
// segment from where it is to where it should be by now against hitLayers, so a thin wall stops
// it at any speed, and its position is computed from the start so a frame hitch neither slows
// nor bends the path. On a strike it leaves its decals, hands the hit to OnBulletCollision and
// removes itself; otherwise it removes itself lifeTime seconds after creation. Triggers are
// never struck. Derived kinds supply the effect of a hit.
#include "game/enemies/BulletDecals.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/physics/Layers.h"
#include "platform/physics/RaycastHit.h"
#include "platform/reflect/Registry.h"

namespace skyline {

class AbstractBullet : public sky::Component {
public:
    float speed = 100;    // m/s
    float damage = 0.5f;
    float lifeTime = 3;   // game seconds from creation to removal
    sky::LayerMask hitLayers = sky::LayerMask::DefaultRaycastLayers();
    // Optional.
    sky::AssetRef<BulletDecals> decals;

    // Set at creation.
    double _startShootTime = 0;
    sky::Vector3 _startPosition{0, 0, 0};
    sky::Vector3 _startDirection{0, 0, 1};

    // Where the bullet is due at game time `now`.
    sky::Vector3 GetNextPosition(double now) const;

    void Awake() override;
    void Update() override;
    static void Reflect(sky::TypeBuilder<AbstractBullet>& t);

protected:
    // What a strike does; called once, before the bullet is removed.
    virtual void OnBulletCollision(const sky::RaycastHit& hit) = 0;

private:
    bool m_struck = false;
};

}  // namespace skyline
