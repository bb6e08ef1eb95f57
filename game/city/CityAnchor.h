#pragma once
// Named places of the built city ("Landmark/ClockTower/Roof", "Car/Car0/Kerb", "Spawn/3"; the
// list is in docs/city.md), so missions and the bot refer to the city by name and follow a
// building when the layout moves it.
//
// CityAnchor, on any object of a scene: when the city is built (or at the anchor's Awake when
// the city already stands) the object is moved to the anchor, turned to the anchor's heading,
// and shifted by `offset`, which is in the anchor's frame (x right, y up, z ahead). An unknown
// anchor name is logged as an error naming the object, and the object stays where it was.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sky {
class World;
template <class T> class TypeBuilder;
}  // namespace sky

namespace skyline {

class CityBuilder;

struct CityAnchorPose {
    sky::Vector3 position{0, 0, 0};
    float heading = 0;  // degrees clockwise from north (+z), the engine's yaw
    sky::Quaternion rotation() const;
};

// The pose of a named anchor of the city built in `world`; nothing when no city is built or
// the name is unknown. Stays valid while the city's builder lives.
std::optional<CityAnchorPose> FindCityAnchor(sky::World& world, std::string_view name);
// Every anchor name of the built city, sorted; empty without a city.
std::vector<std::string> CityAnchorNames(sky::World& world);

class CityAnchor : public sky::Component {
public:
    std::string anchor;
    sky::Vector3 offset{0, 0, 0};

    // Moves the object to its anchor now; false (and an error logged) when the city has no
    // such anchor or is not built yet.
    bool Place();
    // The same in a given built city (the one Place would find), for a caller placing many.
    bool Place(const CityBuilder& city);
    bool placed() const { return m_placed; }

    void Awake() override;
    static void Reflect(sky::TypeBuilder<CityAnchor>& t);

private:
    bool m_placed = false;
};

}  // namespace skyline
