/*
 * Works out from a layout where things stand: raised slabs, roof boxes, roof edge points, props
 * with their solid boxes, street lamps and named anchors. MakePlan runs these steps in order and
 * appends to one Plan. Lamps come after the layout's own props because they keep clear of what is
 * already placed, and the layout's own anchors come last. Random choices are seeded from the
 * layout seed and the building's name, so the same layout gives the same plan. MakeClimbVolume can
 * also be called alone, and MakePlan uses it to place the climb anchors.
 */
#include "game/city/detail/CityPlan.h"

#include <algorithm>
#include <cmath>

namespace skyline::city::detail {

namespace {

// A small, fixed generator so the plan never depends on the standard library's distributions.
struct Hash {
    uint32_t state;
    // The shifts and xors in Next would keep a zero state at zero for good, so a zero seed is
    // replaced.
    explicit Hash(uint32_t seed) : state(seed ? seed : 0x9e3779b9u) {}
    uint32_t Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // Uses the low 24 bits, which a float holds exactly, so the result is at least 0 and stays
    // below 1.
    float Unit() { return static_cast<float>(Next() & 0xffffff) / static_cast<float>(0x1000000); }
};

// Mixes the layout seed in before the name, so each building draws its own sequence and adding one
// building leaves the roofs of the others unchanged.
uint32_t NameSeed(const std::string& name, uint32_t seed) {
    uint32_t h = 2166136261u ^ seed;
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    return h;
}

// Degrees clockwise from north, with x passed first to atan2 for that reason: (0, 1) gives 0, (1,
// 0) gives 90 and (-1, 0) gives -90.
float HeadingOf(sky::Vector2 dir) { return std::atan2(dir.x, dir.y) * 57.2957795f; }

sky::Vector2 SideNormal(Side s) {
    switch (s) {
        case Side::North: return {0, 1};
        case Side::South: return {0, -1};
        case Side::East: return {1, 0};
        case Side::West: return {-1, 0};
    }
    // Reached only by a value outside the four sides; it is treated as south.
    return {0, -1};
}

bool InAnyBuilding(const Layout& L, sky::Vector2 p, float margin) {
    for (const Building& b : L.buildings)
        if (b.rect().Grown(margin).Contains(p)) return true;
    return false;
}

// Roof props named by the layout are used as they are; the defaults apply only when it names none
// and the roof is at least 8 m high and 8 m along both sides. `index` is stored with each box to
// tie it to its building.
void AddRoofBoxes(const Layout& L, int index, uint32_t seed, std::vector<RoofBox>& out) {
    const Building& b = L.buildings[static_cast<size_t>(index)];
    std::vector<RoofPropKind> kinds = b.roof;
    Hash h(NameSeed(b.name, seed));
    if (kinds.empty() && b.height >= 8 && b.size.x >= 8 && b.size.y >= 8) {
        // Most roofs carry something: a stair hut on big roofs, a vent or two on the rest.
        if (b.size.x * b.size.y > 250) kinds.push_back(RoofPropKind::Hut);
        kinds.push_back(RoofPropKind::Vent);
        if (h.Unit() < 0.4f) kinds.push_back(RoofPropKind::Vent);
    }
    // Boxes keep 2.5 m from the roof's edge (room to land from a straight move) and go round
    // the roof in quadrants so they never overlap.
    const Rect r = b.rect().Grown(-2.5f);
    const sky::Vector2 c = r.centre(), half = r.size() * 0.5f;
    // There are four quadrants, so a fifth and later prop is left out.
    for (size_t k = 0; k < kinds.size() && k < 4; ++k) {
        sky::Vector3 size;
        switch (kinds[k]) {
            case RoofPropKind::WaterTank: size = {3.2f, 4.5f, 3.2f}; break;
            // The braces fix the order of the three draws from left to right. Changing the number
            // or order of draws changes the later boxes on this roof.
            case RoofPropKind::Vent: size = {1.6f + h.Unit(), 1.0f + h.Unit() * 0.6f, 1.2f + h.Unit()}; break;
            case RoofPropKind::Hut: size = {4.0f, 2.8f, 3.2f}; break;
        }
        // Takes the corners in the order south-west, south-east, north-east, north-west.
        const sky::Vector2 quadrant((k == 1 || k == 2) ? 1.0f : -1.0f, k >= 2 ? 1.0f : -1.0f);
        sky::Vector2 room = half - sky::Vector2(size.x, size.z) * 0.5f;
        if (room.x < 0 || room.y < 0) continue;  // roof too small for this box
        // `room` is how far the box can move from the centre before leaving the shrunk roof, and
        // 35 to 85 percent of it is used. On a 20 m roof half is 7.5 m, a 4 m hut has 5.5 m of
        // room, and its centre lands 1.9 to 4.7 m out.
        sky::Vector2 at = c + quadrant * room * (0.35f + 0.5f * h.Unit());
        out.push_back({index, kinds[k], {{at.x, b.height + size.y * 0.5f, at.y}, size}});
    }
}

// Points around a roof, 0.6 m inside its edge: corners and mid-edges, like the hand-made
// buildings of the test district.
std::vector<sky::Vector3> RoofEdges(const Building& b) {
    std::vector<sky::Vector3> out;
    // Edges given by the layout replace the computed ones even if the list is empty, in which case
    // the roof has no edge points.
    if (b.edgesGiven) {
        for (sky::Vector2 e : b.edges) out.push_back({e.x, b.height, e.y});
        return out;
    }
    const Rect r = b.rect().Grown(-0.6f);
    const sky::Vector2 c = r.centre();
    const sky::Vector2 pts[8] = {{r.min.x, r.min.y}, {c.x, r.min.y}, {r.max.x, r.min.y}, {r.max.x, c.y},
                                 {r.max.x, r.max.y}, {c.x, r.max.y}, {r.min.x, r.max.y}, {r.min.x, c.y}};
    for (sky::Vector2 p : pts) out.push_back({p.x, b.height, p.y});
    return out;
}

}  // namespace

// The wall must name a building that exists, as the lookup result is used without a check.
ClimbVolume MakeClimbVolume(const Layout& L, const ClimbWall& wall) {
    const Building& b = *L.FindBuilding(wall.building);
    const sky::Vector2 n = SideNormal(wall.side);
    const bool alongX = wall.side == Side::North || wall.side == Side::South;
    const float faceWidth = alongX ? b.size.x : b.size.y;
    const float halfDepth = (alongX ? b.size.y : b.size.x) * 0.5f;
    ClimbVolume v;
    // From the street up to just over the roof, 0.2 m into the wall and 0.5 m out of it; the
    // climb ends when the hero's trigger leaves it over the top.
    const float base = L.streets.kerb;
    const float top = b.height + 0.9f;
    // The box is 0.7 m deep, so a centre 0.15 m outside the face gives the 0.2 m inside and 0.5 m
    // outside. Its width stops 0.2 m short of both corners.
    const sky::Vector2 c = b.at + n * (halfDepth + 0.15f);
    v.centre = {c.x, (base + top) * 0.5f, c.y};
    v.size = alongX ? sky::Vector3(faceWidth - 0.4f, top - base, 0.7f) : sky::Vector3(0.7f, top - base, faceWidth - 0.4f);
    v.outward = {n.x, 0, n.y};
    return v;
}

// Both street lists need at least one entry, since front and back are read, and must be in
// ascending order for the blocks between them to have a positive size.
Plan MakePlan(const Layout& L) {
    Plan plan;
    const float h = L.streets.width * 0.5f;
    const auto& xs = L.streets.x;
    const auto& zs = L.streets.z;

    // Raised ground: every block between streets, then the land beyond the outer streets.
    for (size_t i = 0; i + 1 < xs.size(); ++i)
        for (size_t j = 0; j + 1 < zs.size(); ++j) plan.slabs.push_back({{xs[i] + h, zs[j] + h}, {xs[i + 1] - h, zs[j + 1] - h}});
    const Rect grid{{xs.front() - h, zs.front() - h}, {xs.back() + h, zs.back() + h}};
    const Rect g = L.ground;
    // The south and north strips take the full width of the ground, corners included, so the west
    // and east ones below span only the street grid and nothing is covered twice.
    if (g.min.y < grid.min.y) plan.slabs.push_back({{g.min.x, g.min.y}, {g.max.x, grid.min.y}});
    if (g.max.y > grid.max.y) plan.slabs.push_back({{g.min.x, grid.max.y}, {g.max.x, g.max.y}});
    if (g.min.x < grid.min.x) plan.slabs.push_back({{g.min.x, grid.min.y}, {grid.min.x, grid.max.y}});
    if (g.max.x > grid.max.x) plan.slabs.push_back({{grid.max.x, grid.min.y}, {g.max.x, grid.max.y}});

    for (size_t i = 0; i < L.buildings.size(); ++i) {
        AddRoofBoxes(L, static_cast<int>(i), L.seed, plan.roofBoxes);
        // One entry is added per building, so plan.edges has the same indices as L.buildings.
        plan.edges.push_back(RoofEdges(L.buildings[i]));
    }

    auto propSolid = [&](PropKind kind, sky::Vector3 at, float heading) -> PlacedBox {
        // Solids stay aligned with the axes, so a bench is rounded to the nearer quarter turn.
        // Heading 90 gives 135 and swaps the sides; heading 180 gives 225, which wraps to 45 and
        // does not.
        const bool turned = std::fmod(std::abs(heading) + 45.0f, 180.0f) > 90.0f;
        switch (kind) {
            case PropKind::Tree: return {at + sky::Vector3(0, 1.5f, 0), {0.5f, 3.0f, 0.5f}};
            case PropKind::Lamp: return {at + sky::Vector3(0, 2.5f, 0), {0.25f, 5.0f, 0.25f}};
            case PropKind::Bench:
                return {at + sky::Vector3(0, 0.45f, 0), turned ? sky::Vector3(0.7f, 0.9f, 1.9f) : sky::Vector3(1.9f, 0.9f, 0.7f)};
            case PropKind::Fountain: return {at + sky::Vector3(0, 0.4f, 0), {7.0f, 0.8f, 7.0f}};
            case PropKind::Hydrant: return {at + sky::Vector3(0, 0.4f, 0), {0.35f, 0.8f, 0.35f}};
            case PropKind::Template: return {at, {0, 0, 0}};
        }
        return {at, {0, 0, 0}};
    };
    for (const Prop& p : L.props) {
        sky::Vector3 at{p.at.x, L.GroundHeight(p.at), p.at.y};
        plan.props.push_back({p.kind, p.templatePath, at, p.heading, propSolid(p.kind, at, p.heading)});
    }

    // Street lamps down both sidewalks of every street, out of the junctions and the plazas'
    // open ground, facing the road.
    const float walkOff = h + std::min(0.7f, L.streets.sidewalk * 0.5f);
    auto inJunction = [&](float v, const std::vector<float>& cross) {
        for (float c : cross)
            if (std::abs(v - c) < h + L.streets.sidewalk + 1.5f) return true;
        return false;
    };
    auto placeLamps = [&](bool alongZ, float line, float from, float to, const std::vector<float>& cross) {
        for (float side : {-1.0f, 1.0f}) {
            // Offset the two sides by half a spacing so the lamps stagger across the street.
            float start = from + (side > 0 ? L.lampSpacing * 0.5f : 0.0f);
            // lampSpacing must be above zero, or t would not advance.
            for (float t = start; t <= to; t += L.lampSpacing) {
                if (inJunction(t, cross)) continue;
                sky::Vector2 p = alongZ ? sky::Vector2(line + side * walkOff, t) : sky::Vector2(t, line + side * walkOff);
                if (!L.ground.Contains(p) || InAnyBuilding(L, p, 0.5f)) continue;
                bool nearProp = false;
                // plan.props already holds the layout's props and the lamps placed so far, so a
                // new lamp keeps 2 m from both.
                for (const PlacedProp& q : plan.props)
                    if (glm::length(sky::Vector2(q.position.x, q.position.z) - p) < 2.0f) nearProp = true;
                if (nearProp) continue;
                sky::Vector2 toRoad = alongZ ? sky::Vector2(-side, 0) : sky::Vector2(0, -side);
                float heading = HeadingOf(toRoad);
                sky::Vector3 at{p.x, L.streets.kerb, p.y};
                plan.props.push_back({PropKind::Lamp, {}, at, heading, propSolid(PropKind::Lamp, at, heading)});
            }
        }
    };
    // The range runs to the outer edges of the grid, and placeLamps itself leaves out the
    // junctions.
    for (float x : xs) placeLamps(true, x, zs.front() - h, zs.back() + h, zs);
    for (float z : zs) placeLamps(false, z, xs.front() - h, xs.back() + h, xs);

    // Anchors ---------------------------------------------------------------------------------
    auto roofCentre = [](const Building& b) { return sky::Vector3(b.at.x, b.height, b.at.y); };
    for (const Building& b : L.buildings) {
        plan.anchors["Building/" + b.name + "/Roof"] = {roofCentre(b), 0};
        if (b.landmark.empty()) continue;
        plan.anchors["Landmark/" + b.landmark + "/Roof"] = {roofCentre(b), 0};
        // The ground anchor stands 3 m out of the first open face, facing the building.
        AnchorPose ground{{b.at.x, L.streets.kerb, b.at.y - b.size.y * 0.5f - 3.0f}, 0};
        for (Side s : {Side::South, Side::North, Side::East, Side::West}) {
            sky::Vector2 n = SideNormal(s);
            sky::Vector2 half = b.size * 0.5f;
            sky::Vector2 p = b.at + n * (std::abs(n.x) * half.x + std::abs(n.y) * half.y + 3.0f);
            if (InAnyBuilding(L, p, 1.0f)) continue;
            ground = {{p.x, L.GroundHeight(p), p.y}, HeadingOf(-n)};
            break;
        }
        plan.anchors["Landmark/" + b.landmark + "/Ground"] = ground;
    }
    for (const ClimbWall& w : L.climbWalls) {
        const Building& b = *L.FindBuilding(w.building);
        const ClimbVolume v = MakeClimbVolume(L, w);
        const sky::Vector2 n(v.outward.x, v.outward.z);
        const sky::Vector2 face(v.centre.x, v.centre.z);
        // The volume's centre is already 0.15 m out of the wall, so the base anchor stands 1.75 m
        // in front of it, facing the wall, and the roof anchor 2.05 m in from the edge, facing
        // out.
        const sky::Vector2 base = face + n * 1.6f;
        const sky::Vector2 roof = face - n * 2.2f;
        plan.anchors["Climb/" + w.name + "/Base"] = {{base.x, L.GroundHeight(base), base.y}, HeadingOf(-n)};
        plan.anchors["Climb/" + w.name + "/Roof"] = {{roof.x, b.height, roof.y}, HeadingOf(n)};
    }
    for (const ParkedCar& c : L.parkedCars) {
        plan.anchors["Car/" + c.name] = {{c.at.x, 0, c.at.y}, c.heading};
        // The kerb side: the nearer asphalt edge, then 1.5 m onto the sidewalk.
        sky::Vector2 best = c.at;
        float bestGap = 1e9f;
        for (float x : xs) {
            // `gap` is the distance from the car to the nearer edge of this road. With a road at
            // 0, h = 7 and the car at 5, the gap is 2 and the kerb point is at 8.5. The smallest
            // gap over both street directions wins; a car on no road keeps its own position as the
            // kerb point.
            float d = c.at.x - x, gap = h - std::abs(d);
            if (std::abs(d) <= h && gap < bestGap) bestGap = gap, best = {x + (d >= 0 ? 1.0f : -1.0f) * (h + 1.5f), c.at.y};
        }
        for (float z : zs) {
            float d = c.at.y - z, gap = h - std::abs(d);
            if (std::abs(d) <= h && gap < bestGap) bestGap = gap, best = {c.at.x, z + (d >= 0 ? 1.0f : -1.0f) * (h + 1.5f)};
        }
        plan.anchors["Car/" + c.name + "/Kerb"] = {{best.x, L.GroundHeight(best), best.y}, HeadingOf(c.at - best)};
    }
    // Handled last, so a layout anchor replaces a generated one of the same name. One with a roof
    // must name an existing building and falls back to its centre and height; one without a roof
    // must give `at`, which is read unchecked.
    for (const AnchorDef& a : L.anchors) {
        AnchorPose pose;
        pose.heading = a.heading;
        if (!a.roof.empty()) {
            const Building& b = *L.FindBuilding(a.roof);
            sky::Vector2 at = a.at ? *a.at : b.at;
            pose.position = {at.x, a.y ? *a.y : b.height, at.y};
        } else {
            pose.position = {a.at->x, a.y ? *a.y : L.GroundHeight(*a.at), a.at->y};
        }
        plan.anchors[a.name] = pose;
    }
    return plan;
}

}  // namespace skyline::city::detail
