#pragma once
// The city layout: the data a level designer edits to shape the district (content/city/*.json,
// format in docs/city.md). Parsing checks the whole file before anything is built: an unknown
// key, a wrong-typed value, a building standing on a street or on another building, a climbable
// face with no open wall, a rooftop edge off its roof, a lane leaving the road, a parked car away
// from a kerb, an unknown style, prop or template, or a duplicate name is an error naming the
// file, the JSON path and the entry ("city/Downtown.json: /buildings/12 (B12a): ...").
//
// Coordinates are metres on the ground plane: x east, z north; `at` is a centre, `size` a full
// width (x) and depth (z); headings are degrees clockwise from north (+z), as the engine's yaw.
#include "platform/core/Math.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skyline::city {

// An axis-aligned rectangle on the ground plane.
struct Rect {
    sky::Vector2 min{0, 0}, max{0, 0};
    static Rect Centred(sky::Vector2 at, sky::Vector2 size) { return {at - size * 0.5f, at + size * 0.5f}; }
    sky::Vector2 centre() const { return (min + max) * 0.5f; }
    sky::Vector2 size() const { return max - min; }
    bool Contains(sky::Vector2 p, float margin = 0) const {
        return p.x >= min.x - margin && p.x <= max.x + margin && p.y >= min.y - margin && p.y <= max.y + margin;
    }
    // Overlap with positive area deeper than `tolerance` on both axes (touching is no overlap).
    bool Overlaps(const Rect& o, float tolerance = 0.01f) const {
        return min.x < o.max.x - tolerance && o.min.x < max.x - tolerance && min.y < o.max.y - tolerance &&
               o.min.y < max.y - tolerance;
    }
    Rect Grown(float d) const { return {min - sky::Vector2(d), max + sky::Vector2(d)}; }
};

enum class Side { North, East, South, West };
const char* SideName(Side side);

enum class FacadePattern { Punched, Bands, Curtain };

struct Style {
    std::string name;
    sky::Color wall, trim, window;
    float floorHeight = 3.5f;  // metres per storey
    float bayWidth = 3.0f;     // metres per window bay
    FacadePattern pattern = FacadePattern::Punched;
};

// Kinds of rooftop box the builder knows.
enum class RoofPropKind { WaterTank, Vent, Hut };

struct Building {
    std::string name;
    std::string style;
    std::string landmark;  // empty unless the building is a named landmark
    sky::Vector2 at{0, 0}, size{10, 10};
    float height = 10;
    std::vector<RoofPropKind> roof;        // explicit rooftop boxes; empty = the builder's choice
    std::vector<sky::Vector2> edges;       // explicit rooftop edge points; empty = eight around the roof
    bool edgesGiven = false;
    Rect rect() const { return Rect::Centred(at, size); }
};

// A paved square, or a park: lawns quartered by paved paths inside a paved rim.
enum class PlazaKind { Plaza, Park };

struct Plaza {
    std::string name;
    PlazaKind kind = PlazaKind::Plaza;
    sky::Vector2 at{0, 0}, size{10, 10};
    Rect rect() const { return Rect::Centred(at, size); }
};

struct ClimbWall {
    std::string name;
    std::string building;
    Side side = Side::South;
};

enum class PropKind { Tree, Bench, Fountain, Lamp, Hydrant, Template };

struct Prop {
    PropKind kind = PropKind::Tree;
    std::string templatePath;  // for PropKind::Template
    sky::Vector2 at{0, 0};
    float heading = 0;
};

struct ParkedCar {
    std::string name;
    sky::Vector2 at{0, 0};
    float heading = 0;
};

struct Lane {
    std::string name;
    float speed = 10;  // metres per second
    std::vector<sky::Vector2> points;  // driving order, the last leads back to the first
};

struct Traffic {
    int maxCars = 12;
    // Car templates, one picked at random for each car.
    std::vector<std::string> templates{"templates/player/TrafficCar.json"};
    float spawnDistance = 30, despawnDistance = 120;
};

struct AnchorDef {
    std::string name;
    std::optional<sky::Vector2> at;  // ground point, or a point on the roof when `roof` is set
    std::optional<float> y;          // explicit height (at: [x, y, z])
    std::string roof;                // building whose roof the anchor stands on
    float heading = 0;
};

struct Streets {
    float width = 12;     // kerb to kerb
    float sidewalk = 4;   // each side
    float kerb = 0.15f;   // height of sidewalks, plazas and lots above the road
    std::vector<float> x, z;  // centre lines of the north-south (x) and east-west (z) streets
};

struct Layout {
    std::string file;  // display name used in errors ("city/Downtown.json")
    std::string name;
    uint32_t seed = 0;
    Rect ground;
    Streets streets;
    float lampSpacing = 25;
    std::vector<Style> styles;
    std::vector<Plaza> plazas;
    std::vector<Building> buildings;
    std::vector<ClimbWall> climbWalls;
    std::vector<Prop> props;
    std::vector<ParkedCar> parkedCars;
    std::vector<Lane> lanes;
    Traffic traffic;
    std::vector<AnchorDef> anchors;
    // FNV-1a of the document's canonical text: equal layouts, equal hashes.
    uint64_t hash = 0;

    const Style* FindStyle(std::string_view name) const;
    const Building* FindBuilding(std::string_view name) const;
    // Derived street geometry: the asphalt of each street, kerb to kerb, and the blocks between.
    std::vector<Rect> Roads() const;
    // Streets with their sidewalks.
    std::vector<Rect> StreetCorridors() const;
    // Ground height at a point outside buildings: 0 on a road, the kerb height elsewhere.
    float GroundHeight(sky::Vector2 p) const;
    bool OnRoad(sky::Vector2 p, float margin = 0) const;
};

// Tells whether a content path names an existing template file.
using TemplateExists = std::function<bool(const std::string& path)>;

// Parses and checks a layout document. On failure returns nothing and sets `error` to one line
// naming `file`, the JSON path and, where there is one, the entry's name.
std::optional<Layout> ParseLayout(const nlohmann::json& doc, std::string_view file, const TemplateExists& templateExists,
                                  std::string& error);

}  // namespace skyline::city
