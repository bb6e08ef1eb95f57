#pragma once
// What the builder makes from a layout, worked out once as plain data: the raised ground
// slabs, every rooftop box, street lamp and prop with its place and size, the rooftop edge
// points and every named anchor. The colliders, the drawn meshes and the anchors all read this
// plan, so they cannot disagree. Deterministic: the same layout gives the same plan.
#include "game/city/CityLayout.h"

#include <map>
#include <string>
#include <vector>

namespace skyline::city::detail {

struct AnchorPose {
    sky::Vector3 position{0, 0, 0};
    float heading = 0;  // degrees clockwise from north
};

// A solid box of the city (world space, axis-aligned before `heading`).
struct PlacedBox {
    sky::Vector3 centre{0, 0, 0};
    sky::Vector3 size{1, 1, 1};
};

struct RoofBox {
    int building = 0;
    RoofPropKind kind = RoofPropKind::Vent;
    PlacedBox box;
};

struct PlacedProp {
    PropKind kind = PropKind::Tree;
    std::string templatePath;
    sky::Vector3 position{0, 0, 0};
    float heading = 0;
    // The collider of built-in props (zero size: none).
    PlacedBox solid;
};

struct Plan {
    // Ground pieces raised to kerb height (blocks, plazas, the land beyond the outer streets).
    std::vector<Rect> slabs;
    std::vector<RoofBox> roofBoxes;
    std::vector<PlacedProp> props;  // the layout's props, then the generated street lamps
    // Rooftop edge points of each building, world space, in order.
    std::vector<std::vector<sky::Vector3>> edges;
    std::map<std::string, AnchorPose> anchors;
};

Plan MakePlan(const Layout& layout);

// Centre and size of a building's climb volume, and the direction out of its face.
struct ClimbVolume {
    sky::Vector3 centre{0, 0, 0};
    sky::Vector3 size{1, 1, 1};
    sky::Vector3 outward{0, 0, -1};
};
ClimbVolume MakeClimbVolume(const Layout& layout, const ClimbWall& wall);

}  // namespace skyline::city::detail
