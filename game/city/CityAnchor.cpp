#include "game/city/CityAnchor.h"

#include "game/city/CityBuilder.h"
#include "platform/core/Console.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/reflect/Registry.h"

namespace skyline {

namespace {
CityBuilder* BuiltCity(sky::World& world) {
    for (CityBuilder* b : world.FindObjectsOfType<CityBuilder>(true))
        if (b->built()) return b;
    return nullptr;
}
}  // namespace

sky::Quaternion CityAnchorPose::rotation() const { return sky::Quat::Euler(sky::Vector3(0, heading, 0)); }

std::optional<CityAnchorPose> FindCityAnchor(sky::World& world, std::string_view name) {
    CityBuilder* city = BuiltCity(world);
    return city ? city->FindAnchor(name) : std::nullopt;
}

std::vector<std::string> CityAnchorNames(sky::World& world) {
    CityBuilder* city = BuiltCity(world);
    return city ? city->AnchorNames() : std::vector<std::string>{};
}

bool CityAnchor::Place() {
    CityBuilder* city = BuiltCity(world());
    return city && Place(*city);
}

bool CityAnchor::Place(const CityBuilder& city) {
    auto pose = city.FindAnchor(anchor);
    if (!pose) {
        world().console().Error("CityAnchor on '" + gameObject().name() + "': the city has no anchor \"" + anchor + "\"");
        m_placed = true;  // reported once; the object keeps its place
        return false;
    }
    const sky::Quaternion r = pose->rotation();
    transform().SetPositionAndRotation(pose->position + r * offset, r);
    m_placed = true;
    return true;
}

void CityAnchor::Awake() {
    // Placed already when the city was built while this object slept (a mission waiting to
    // start): whatever moved it since then stands. Before the city stands, the builder places it.
    if (!m_placed) Place();
}

void CityAnchor::Reflect(sky::TypeBuilder<CityAnchor>& t) {
    t.Field("anchor", &CityAnchor::anchor).Field("offset", &CityAnchor::offset);
}

}  // namespace skyline
