/*
 * Turns a layout and its plan into drawable meshes and the materials they use. MakeVisuals fills
 * the material table, then the Add functions work out quads, boxes and primitive shapes for
 * streets, slabs, parks, buildings, roof boxes and props. They ask Chunks for the Builder of a
 * position and a surface and append to it; Finish moves those buffers into named meshes, so it has
 * to come last. Surfaces holds the numbering that ties a builder's key to its material. World y is
 * up, x is east and z is north, and a ground Vector2 keeps world z in its y.
 */
#include "game/city/detail/CityMeshes.h"

#include "game/city/detail/CityTextures.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace skyline::city::detail {

namespace {

using sky::Vector2;
using sky::Vector3;

// Triangles of one chunk and surface; faces are wound from the normal they are given.
struct Builder {
    // Both buffers grow together: indices in `i` point into `v`, so a new piece offsets its own
    // indices by the size `v` had before the piece was added.
    std::vector<sky::MeshVertex> v;
    std::vector<uint32_t> i;

    // Corners in order round the quad; the winding follows `n` whichever way they run. The
    // renderer's front faces wind clockwise seen from outside in world space (its view flips
    // the left-handed frame), as the primitive meshes do.
    void Quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 n, Vector2 ua, Vector2 ub, Vector2 uc, Vector2 ud) {
        const uint32_t base = static_cast<uint32_t>(v.size());
        v.push_back({a, n, ua});
        v.push_back({b, n, ub});
        v.push_back({c, n, uc});
        v.push_back({d, n, ud});
        // The corners keep their order when the cross product points against n. For a = (0,0,0), b
        // = (1,0,0), c = (1,0,1) and n = (0,1,0) the cross product is (0,-1,0) and the dot is -1,
        // so they are kept; a positive dot swaps two corners in both triangles. Only a, b and c
        // are tested, so d must lie in their plane.
        const bool forward = glm::dot(glm::cross(b - a, c - a), n) <= 0;
        if (forward) i.insert(i.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        else i.insert(i.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    }
    // All four corners get the same uv, so the whole face samples one point of the texture. This
    // is how a palette swatch becomes a flat colour.
    void FlatQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 n, Vector2 uv) { Quad(a, b, c, d, n, uv, uv, uv, uv); }
    // A box of one flat colour; `bottom` false leaves out the face nobody sees.
    void Box(Vector3 centre, Vector3 size, Vector2 uv, bool bottom = false) {
        // `size` is the full extent, and its components must not be negative: with lo and hi
        // swapped, each face would lie on the side opposite to its normal.
        const Vector3 h = size * 0.5f;
        const Vector3 lo = centre - h, hi = centre + h;
        FlatQuad({lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, {0, 1, 0}, uv);
        if (bottom) FlatQuad({lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z}, {0, -1, 0}, uv);
        FlatQuad({lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z}, {0, 0, -1}, uv);
        FlatQuad({lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, {0, 0, 1}, uv);
        FlatQuad({lo.x, lo.y, lo.z}, {lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {lo.x, hi.y, lo.z}, {-1, 0, 0}, uv);
        FlatQuad({hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, hi.y, lo.z}, {1, 0, 0}, uv);
    }
    // A box turned by `heading` degrees about its centre's vertical.
    void TurnedBox(Vector3 centre, Vector3 size, float heading, Vector2 uv, Vector3 pivot) {
        const size_t first = v.size();
        Box(centre, size, uv);
        Turn(first, heading, pivot);
    }
    // Appends a primitive mesh scaled, turned and moved, in one flat colour.
    void Shape(const sky::Mesh& mesh, Vector3 centre, Vector3 scale, Vector2 uv) {
        const uint32_t base = static_cast<uint32_t>(v.size());
        // Normals are divided by the scale so that they stay perpendicular to an unevenly
        // stretched surface, then brought back to unit length. No component of the scale may be
        // zero.
        for (const sky::MeshVertex& m : mesh.vertices())
            v.push_back({centre + m.position * scale, glm::normalize(m.normal / scale), uv});
        for (uint32_t k : mesh.indices()) i.push_back(base + k);
    }
    // Turns the vertices from `first` to the end of the buffer about a vertical line through
    // `pivot`. Callers note v.size() before adding a part and call this straight after it, because
    // anything appended in between would turn as well. A rotation keeps the winding, so the
    // indices need no change.
    void Turn(size_t first, float heading, Vector3 pivot) {
        const float r = heading * 0.0174532925f, c = std::cos(r), s = std::sin(r);
        // Clockwise seen from above: north (+z) turns towards east (+x).
        auto turn = [&](Vector3 p) { return Vector3(p.x * c + p.z * s, p.y, -p.x * s + p.z * c); };
        for (size_t k = first; k < v.size(); ++k) {
            v[k].position = pivot + turn(v[k].position - pivot);
            v[k].normal = turn(v[k].normal);
        }
    }
};

// Numbers the surfaces: the facade styles come first and the shared surfaces follow. With 3 styles
// the facades are 0 to 2, shop is 3, roof 4, palette 5, asphalt 6, pavement 7, grass 8 and count
// 9. A new surface needs its own number here, a larger count and a material in MakeVisuals.
struct Surfaces {
    int styles;
    int facade(int style) const { return style; }
    int shop() const { return styles; }
    int roof() const { return styles + 1; }
    int palette() const { return styles + 2; }
    int asphalt() const { return styles + 3; }
    int pavement() const { return styles + 4; }
    int grass() const { return styles + 5; }
    int count() const { return styles + 6; }
};

class Chunks {
public:
    Chunks(const Rect& ground, float size, int surfaces) : m_origin(ground.min), m_size(size), m_surfaces(surfaces) {}
    // Finds the chunk by flooring, not by truncating, so points just below the origin get chunk -1
    // instead of sharing chunk 0 with those just above it.
    Builder& At(Vector2 p, int surface) {
        const int cx = static_cast<int>(std::floor((p.x - m_origin.x) / m_size));
        const int cz = static_cast<int>(std::floor((p.y - m_origin.y) / m_size));
        // The builder is created on first request. References into a std::map stay valid when
        // other keys are added, so a caller may hold the builders of several surfaces at once.
        return m_chunks[{cx, cz, surface}];
    }
    // Splits a ground rectangle at chunk borders; calls f for each piece with its builder.
    template <class F> void Split(const Rect& r, int surface, F&& f) {
        // The loops start at the chunk holding the rectangle's minimum corner and run until a
        // chunk begins at or past its maximum corner.
        const float x0 = std::floor((r.min.x - m_origin.x) / m_size), z0 = std::floor((r.min.y - m_origin.y) / m_size);
        for (float cx = x0; m_origin.x + cx * m_size < r.max.x; cx += 1)
            for (float cz = z0; m_origin.y + cz * m_size < r.max.y; cz += 1) {
                // Each piece is the overlap of the rectangle and one chunk. With the origin at 0
                // and 220 m chunks, a span from 200 to 300 gives 200 to 220 and 220 to 300.
                Rect piece{{std::max(r.min.x, m_origin.x + cx * m_size), std::max(r.min.y, m_origin.y + cz * m_size)},
                           {std::min(r.max.x, m_origin.x + (cx + 1) * m_size), std::min(r.max.y, m_origin.y + (cz + 1) * m_size)}};
                // Rounding at a chunk border can leave a sliver with next to no area, which is
                // dropped.
                if (piece.max.x - piece.min.x <= 1e-4f || piece.max.y - piece.min.y <= 1e-4f) continue;
                // The builder is looked up by the piece's centre, since its corners may lie
                // exactly on a border, where rounding could pick the neighbouring chunk.
                f(At(piece.centre(), surface), piece);
            }
    }
    // Empties the builders into meshes, so it is meant to be called once, after all geometry has
    // been added. Pieces come out in key order: chunk x, chunk z, then surface.
    std::vector<CityPiece> Finish(size_t& vertices) {
        std::vector<CityPiece> out;
        vertices = 0;
        for (auto& [key, b] : m_chunks) {
            if (b.i.empty()) continue;
            // Counted before the vertex buffer is moved into the mesh below.
            vertices += b.v.size();
            const auto& [cx, cz, surface] = key;
            std::string name = "City/" + std::to_string(cx) + "_" + std::to_string(cz) + "/" + std::to_string(surface);
            out.push_back({std::make_shared<sky::Mesh>(std::move(name), std::move(b.v), std::move(b.i)), surface});
        }
        return out;
    }

private:
    Vector2 m_origin;
    float m_size;
    int m_surfaces;
    std::map<std::tuple<int, int, int>, Builder> m_chunks;  // ordered: the same layout, the same meshes
};

// FNV-1a over the bytes of the name; the unsigned product wraps round by design. Since it depends
// on the name alone, a building keeps its texture offset when others are added or reordered.
uint32_t NameHash(const std::string& s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}

// One wall of a building from y0 to y1 along a-b (ground points), textured in metres.
void Wall(Builder& b, Vector2 a, Vector2 c, float y0, float y1, Vector3 n, float uScale, float vScale, float uOffset,
          float vOffset) {
    // The scales are the metres covered by one repeat of the texture. A wall 36 m long with a
    // uScale of 24 spans 1.5 repeats, so u runs from uOffset to uOffset + 1.5.
    const float len = glm::length(c - a);
    const float u0 = uOffset, u1 = uOffset + len / uScale;
    const float v0 = vOffset, v1 = vOffset + (y1 - y0) / vScale;
    b.Quad({a.x, y0, a.y}, {c.x, y0, c.y}, {c.x, y1, c.y}, {a.x, y1, a.y}, n, {u0, v0}, {u1, v0}, {u1, v1}, {u0, v1});
}

// The four walls of a rectangle, each facing out, running so that u grows left to right as
// seen from outside.
template <class F> void ForEachFace(const Rect& r, F&& f) {
    f(Vector2(r.min.x, r.min.y), Vector2(r.max.x, r.min.y), Vector3(0, 0, -1));  // south
    f(Vector2(r.max.x, r.min.y), Vector2(r.max.x, r.max.y), Vector3(1, 0, 0));   // east
    f(Vector2(r.max.x, r.max.y), Vector2(r.min.x, r.max.y), Vector3(0, 0, 1));   // north
    f(Vector2(r.min.x, r.max.y), Vector2(r.min.x, r.min.y), Vector3(-1, 0, 0));  // west
}

// The whole building goes into the chunk that holds its centre, even where its walls cross a
// border, so a building is not split. Its height is the world y of the roof: 20 m over a 0.15 m
// kerb gives walls of 19.85 m.
void AddBuilding(const Layout& L, const Building& bd, int styleIndex, const Surfaces& S, Chunks& chunks) {
    const Style& st = L.styles[static_cast<size_t>(styleIndex)];
    const Rect r = bd.rect();
    const float base = L.streets.kerb;
    const float top = bd.height;
    const uint32_t h = NameHash(bd.name);
    // Shops on the street floor of low and mid-rise punched facades.
    const bool shops = st.pattern == FacadePattern::Punched && top - base > st.floorHeight * 2.2f;
    // The facade starts where the shop storey ends, so the two wall strips meet without
    // overlapping. The test above leaves more than 1.2 storeys of facade over the shops.
    const float wallFrom = shops ? base + st.floorHeight : base;
    // One facade texture holds kFacadeBays by kFacadeFloors windows, so these scales keep a bay at
    // bayWidth and a storey at floorHeight whatever the building's size.
    const float uScale = st.bayWidth * kFacadeBays, vScale = st.floorHeight * kFacadeFloors;
    // Shifts the texture by a whole number of bays, and below by whole floors, so neighbours of
    // one style differ while windows stay lined up with the wall's foot. With 8 bays a remainder
    // of 3 would give 0.375. The floor shift drops the lowest four bits of the hash so that it
    // does not simply follow the bay shift.
    const float uOffset = static_cast<float>(h % kFacadeBays) / kFacadeBays;
    const float vOffset = static_cast<float>((h >> 4) % kFacadeFloors) / kFacadeFloors;
    Builder& facade = chunks.At(bd.at, S.facade(styleIndex));
    ForEachFace(r, [&](Vector2 a, Vector2 c, Vector3 n) { Wall(facade, a, c, wallFrom, top, n, uScale, vScale, uOffset, vOffset); });
    if (shops) {
        // The strip is exactly one floorHeight tall and that is also its v scale, so v runs from 0
        // to 1 and the shopfront texture fits the storey once, without a vertical offset.
        Builder& shop = chunks.At(bd.at, S.shop());
        ForEachFace(r, [&](Vector2 a, Vector2 c, Vector3 n) {
            Wall(shop, a, c, base, wallFrom, n, st.bayWidth * kFacadeBays, st.floorHeight, uOffset, 0);
        });
    }
    Builder& roof = chunks.At(bd.at, S.roof());
    // The uvs are world positions divided by the tile size, so the roof texture keeps its scale on
    // roofs of differing size.
    roof.Quad({r.min.x, top, r.min.y}, {r.max.x, top, r.min.y}, {r.max.x, top, r.max.y}, {r.min.x, top, r.max.y}, {0, 1, 0},
              r.min / kRoofTile, Vector2(r.max.x, r.min.y) / kRoofTile, r.max / kRoofTile, Vector2(r.min.x, r.max.y) / kRoofTile);
    // The ledge: a cornice standing out of the walls at the top and a low parapet above the roof.
    Builder& trim = chunks.At(bd.at, S.palette());
    const Vector2 trimUv = SwatchUv(kStyleSwatch + styleIndex);
    const float out = 0.3f, band = 0.7f, lip = 0.25f;
    const Vector2 sz = bd.size;
    // The box is 0.95 m tall and centred 0.225 m below the roof line, so it runs from 0.7 m below
    // the roof to 0.25 m above it. Centred on the wall plane and 0.6 m thick, it stands 0.3 m out
    // and 0.3 m in. The north and south boxes are 0.6 m longer than the wall to fill the corners,
    // which lets the east and west ones keep the plain wall length.
    trim.Box({bd.at.x, top - band * 0.5f + lip * 0.5f, r.min.y}, {sz.x + 2 * out, band + lip, 2 * out}, trimUv);
    trim.Box({bd.at.x, top - band * 0.5f + lip * 0.5f, r.max.y}, {sz.x + 2 * out, band + lip, 2 * out}, trimUv);
    trim.Box({r.min.x, top - band * 0.5f + lip * 0.5f, bd.at.y}, {2 * out, band + lip, sz.y}, trimUv);
    trim.Box({r.max.x, top - band * 0.5f + lip * 0.5f, bd.at.y}, {2 * out, band + lip, sz.y}, trimUv);
    if (shops) {
        // A band between the shops and the storeys above.
        trim.Box({bd.at.x, wallFrom, bd.at.y}, {sz.x + 0.3f, 0.35f, sz.y + 0.3f}, trimUv);
    }
    if (bd.landmark == "ClockTower") {
        // Clock faces high on every side.
        const float y = top - 6.0f;
        const Vector2 faces[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
        for (Vector2 n : faces) {
            // Half the footprint along this normal, which is the distance from the building's
            // centre to the wall. The face is centred 0.08 m beyond that.
            const float reach = std::abs(n.x) * sz.x * 0.5f + std::abs(n.y) * sz.y * 0.5f;
            Vector3 c{bd.at.x + n.x * (reach + 0.08f), y, bd.at.y + n.y * (reach + 0.08f)};
            // Marks where the cylinder's vertices begin, so that the loop below lays down only
            // those and leaves the ledge already in this builder alone.
            const size_t first = trim.v.size();
            trim.Shape(*sky::Mesh::Cylinder(), c, {7.0f, 0.15f, 7.0f}, SwatchUv(Swatch::ClockFace));
            // The cylinder stands up; lay it on its side, its axis along the face's normal.
            const Vector3 axisY(n.x, 0, n.y), axisX(-n.y, 0, n.x);
            // Sends the cylinder's own y to the wall normal, its z to world up and its x along the
            // wall. The three axes form a pure rotation, not a mirror image, so the triangles keep
            // their winding and the indices stay as they are.
            auto lay = [&](Vector3 q) { return axisX * q.x + Vector3(0, 1, 0) * q.z + axisY * q.y; };
            for (size_t k = first; k < trim.v.size(); ++k) {
                trim.v[k].position = c + lay(trim.v[k].position - c);
                trim.v[k].normal = lay(trim.v[k].normal);
            }
            Vector3 outward(n.x, 0, n.y), side(-n.y, 0, n.x);
            // The upright hand runs from the face's centre to 2.4 m above it. The other hand runs
            // 1.6 m along `side`, which is to the right as seen from outside, so each face shows
            // three o'clock.
            trim.Box(c + outward * 0.15f + Vector3(0, 1.2f, 0), Vector3(0.3f, 2.4f, 0.3f) + glm::abs(outward) * 0.05f,
                     SwatchUv(Swatch::DarkMetal));
            // `side` and `outward` have negative components on some faces. The position needs that
            // sign, but a box size must not be negative, hence glm::abs in the size.
            trim.Box(c + outward * 0.15f + side * 0.8f, glm::abs(side) * 1.6f + Vector3(0, 0.25f, 0) + glm::abs(outward) * 0.3f,
                     SwatchUv(Swatch::DarkMetal));
            // A bronze plate behind the face.
            trim.Box(c - outward * 0.05f, glm::abs(side) * 7.6f + Vector3(0, 7.6f, 0) + glm::abs(outward) * 0.12f,
                     SwatchUv(Swatch::Bronze));
        }
    }
    if (bd.landmark == "Spire") {
        // A mast on the roof's north-east corner, out of the way of anyone landing there.
        trim.Box({r.max.x - 3.0f, top + 12.0f, r.max.y - 3.0f}, {0.8f, 24.0f, 0.8f}, SwatchUv(Swatch::DarkMetal));
        // The lamp is centred 0.3 m above the 24 m mast and is 0.6 m tall, so its underside rests
        // on the tip.
        trim.Box({r.max.x - 3.0f, top + 24.3f, r.max.y - 3.0f}, {0.5f, 0.6f, 0.5f}, SwatchUv(Swatch::LampGlow));
    }
}

// Draws a roof box from the plan inside or around rb.box, whose centre and full size are in world
// metres. The box's underside is the roof, so feet and doors are measured from there.
void AddRoofBox(const RoofBox& rb, Chunks& chunks, const Surfaces& S) {
    Builder& b = chunks.At({rb.box.centre.x, rb.box.centre.z}, S.palette());
    const Vector3 c = rb.box.centre, s = rb.box.size;
    switch (rb.kind) {
        case RoofPropKind::WaterTank: {
            // Four legs, the barrel and a cap.
            const float legH = s.y * 0.35f;
            const float footY = c.y - s.y * 0.5f;
            for (float dx : {-1.0f, 1.0f})
                for (float dz : {-1.0f, 1.0f})
                    b.Box({c.x + dx * s.x * 0.32f, footY + legH * 0.5f, c.z + dz * s.z * 0.32f}, {0.2f, legH, 0.2f},
                          SwatchUv(Swatch::DarkMetal));
            // Legs, barrel and cap share the box height. At 4.5 m the legs take 1.575 m, the cap
            // 0.5 m and the barrel the remaining 2.425 m. A box under about 0.77 m tall would
            // leave no height for the barrel.
            const float barrel = s.y - legH - 0.5f;
            b.Shape(*sky::Mesh::Cylinder(), {c.x, footY + legH + barrel * 0.5f, c.z}, {s.x, barrel, s.z}, SwatchUv(Swatch::Tank));
            b.Shape(*sky::Mesh::Cylinder(), {c.x, footY + legH + barrel + 0.25f, c.z}, {s.x * 0.7f, 0.5f, s.z * 0.7f},
                    SwatchUv(Swatch::DarkMetal));
            break;
        }
        case RoofPropKind::Vent:
            b.Box(c, s, SwatchUv(Swatch::Vent));
            // The cover sits on top of the box, so the drawn vent is 0.16 m taller than rb.box.
            b.Box(c + Vector3(0, s.y * 0.5f + 0.08f, 0), {s.x * 0.6f, 0.16f, s.z * 0.6f}, SwatchUv(Swatch::DarkMetal));
            break;
        case RoofPropKind::Hut:
            b.Box(c, s, SwatchUv(Swatch::Hut));
            b.Box(c + Vector3(0, s.y * 0.5f + 0.1f, 0), {s.x + 0.3f, 0.2f, s.z + 0.3f}, SwatchUv(Swatch::Stone));
            // The door is 2.1 m tall and centred 1.05 m above the box's underside, so it starts at
            // the roof. It stands 0.05 m out of the south wall, which keeps it from flickering
            // against that wall.
            b.Box(c + Vector3(0, -s.y * 0.5f + 1.05f, -s.z * 0.5f - 0.02f), {1.0f, 2.1f, 0.06f}, SwatchUv(Swatch::DarkMetal));
            break;
    }
}

void AddProp(const PlacedProp& p, Chunks& chunks, const Surfaces& S) {
    Builder& b = chunks.At({p.position.x, p.position.z}, S.palette());
    const Vector3 at = p.position;
    switch (p.kind) {
        case PropKind::Lamp: {
            // The lamp is built with its arm towards +z, which is heading 0, and then turned as
            // one part about its foot. Heading 90 swings the arm to the east.
            const size_t first = b.v.size();
            b.Box(at + Vector3(0, 0.2f, 0), {0.4f, 0.4f, 0.4f}, SwatchUv(Swatch::DarkMetal));
            b.Box(at + Vector3(0, 2.6f, 0), {0.16f, 5.2f, 0.16f}, SwatchUv(Swatch::DarkMetal));
            b.Box(at + Vector3(0, 5.15f, 0.8f), {0.12f, 0.12f, 1.6f}, SwatchUv(Swatch::DarkMetal));
            b.Box(at + Vector3(0, 5.0f, 1.5f), {0.45f, 0.22f, 0.8f}, SwatchUv(Swatch::DarkMetal));
            // The glowing panel reaches 0.05 m below the lamp head and asks for its bottom face,
            // since it is looked at from underneath.
            b.Box(at + Vector3(0, 4.87f, 1.5f), {0.38f, 0.06f, 0.7f}, SwatchUv(Swatch::LampGlow), true);
            b.Turn(first, p.heading, at);
            break;
        }
        case PropKind::Tree:
            b.Box(at + Vector3(0, 1.4f, 0), {0.35f, 2.8f, 0.35f}, SwatchUv(Swatch::Trunk));
            b.Shape(*sky::Mesh::Sphere(), at + Vector3(0, 4.2f, 0), {3.6f, 3.0f, 3.6f}, SwatchUv(Swatch::Leaf));
            b.Shape(*sky::Mesh::Sphere(), at + Vector3(0.6f, 5.3f, -0.3f), {2.4f, 2.0f, 2.4f}, SwatchUv(Swatch::LeafDark));
            // A kerbed bed round the trunk.
            b.Box(at + Vector3(0, 0.08f, 0), {1.8f, 0.16f, 1.8f}, SwatchUv(Swatch::Kerb));
            break;
        case PropKind::Bench: {
            const size_t first = b.v.size();
            b.Box(at + Vector3(0, 0.45f, 0), {1.8f, 0.08f, 0.5f}, SwatchUv(Swatch::Wood));
            // The backrest is on the +z side before turning, so heading 0 puts it to the north of
            // the seat and heading 90 to the east.
            b.Box(at + Vector3(0, 0.75f, 0.24f), {1.8f, 0.45f, 0.06f}, SwatchUv(Swatch::Wood));
            for (float dx : {-0.75f, 0.75f}) b.Box(at + Vector3(dx, 0.22f, 0), {0.08f, 0.44f, 0.45f}, SwatchUv(Swatch::DarkMetal));
            b.Turn(first, p.heading, at);
            break;
        }
        case PropKind::Fountain:
            for (int k = 0; k < 4; ++k) {
                const float a = 3.3f;
                // Walls 0 and 1 lie south and north, 2 and 3 west and east. Centred 3.3 m out and
                // 0.4 m thick, they reach from 3.1 to 3.5 m, so the basin is 7 m across and the
                // water below fills the inner 6.2 m.
                Vector3 off = k < 2 ? Vector3(0, 0, k ? a : -a) : Vector3(k == 3 ? a : -a, 0, 0);
                Vector3 size = k < 2 ? Vector3(7.0f, 0.8f, 0.4f) : Vector3(0.4f, 0.8f, 7.0f);
                b.Box(at + off + Vector3(0, 0.4f, 0), size, SwatchUv(Swatch::Stone));
            }
            b.FlatQuad(at + Vector3(-3.1f, 0.55f, -3.1f), at + Vector3(3.1f, 0.55f, -3.1f), at + Vector3(3.1f, 0.55f, 3.1f),
                       at + Vector3(-3.1f, 0.55f, 3.1f), {0, 1, 0}, SwatchUv(Swatch::Water));
            b.Shape(*sky::Mesh::Cylinder(), at + Vector3(0, 1.2f, 0), {0.9f, 2.4f, 0.9f}, SwatchUv(Swatch::Stone));
            b.Shape(*sky::Mesh::Cylinder(), at + Vector3(0, 2.5f, 0), {2.2f, 0.25f, 2.2f}, SwatchUv(Swatch::Stone));
            break;
        case PropKind::Hydrant:
            b.Shape(*sky::Mesh::Cylinder(), at + Vector3(0, 0.35f, 0), {0.3f, 0.7f, 0.3f}, SwatchUv(Swatch::Bronze));
            break;
        case PropKind::Template: break;  // made from its template by the builder
    }
}

// Draws the road surface at y = 0 and the paint on it. The uvs come from world positions, so the
// asphalt pattern runs on unbroken where a road is cut at a chunk border.
void AddStreets(const Layout& L, Chunks& chunks, const Surfaces& S) {
    const float h = L.streets.width * 0.5f;
    for (const Rect& road : L.Roads()) {
        chunks.Split(road, S.asphalt(), [&](Builder& b, const Rect& r) {
            b.Quad({r.min.x, 0, r.min.y}, {r.max.x, 0, r.min.y}, {r.max.x, 0, r.max.y}, {r.min.x, 0, r.max.y}, {0, 1, 0},
                   r.min / kAsphaltTile, Vector2(r.max.x, r.min.y) / kAsphaltTile, r.max / kAsphaltTile,
                   Vector2(r.min.x, r.max.y) / kAsphaltTile);
        });
    }
    // Markings: a dashed centre line between junctions, zebra crossings and stop lines at
    // every junction approach.
    const Vector2 white = SwatchUv(Swatch::Marking);
    // Paint lies 15 mm above the asphalt so that the two do not fight for the same depth.
    const float y = 0.015f;
    auto paint = [&](Rect r) {
        // Markings are small or narrow, so each goes whole into the chunk of its centre instead of
        // being split.
        Builder& b = chunks.At(r.centre(), S.palette());
        b.FlatQuad({r.min.x, y, r.min.y}, {r.max.x, y, r.min.y}, {r.max.x, y, r.max.y}, {r.min.x, y, r.max.y}, {0, 1, 0}, white);
    };
    // Paints one street, with its centre at `line`, between each pair of neighbouring crossings in
    // `cross`. The crossings must be in ascending order; with fewer than two of them nothing is
    // painted.
    auto street = [&](bool alongZ, float line, const std::vector<float>& cross) {
        for (size_t k = 0; k + 1 < cross.size(); ++k) {
            const float from = cross[k] + h, to = cross[k + 1] - h;
            // Crossings just outside each junction, then a stop line.
            for (int end = 0; end < 2; ++end) {
                // `dir` points from the junction into the stretch of road, so one set of distances
                // serves both ends. At the far end it is -1 and the bounds come out reversed,
                // which is why the rectangles are built with min and max.
                const float edge = end == 0 ? from : to, dir = end == 0 ? 1.0f : -1.0f;
                // Stripes are 0.6 m wide with gaps of 0.6 m. On a road with h = 7 they start at
                // -6.4 and the last one runs from 5.6 to 6.2, which makes 11 stripes.
                for (float s = -h + 0.6f; s < h - 0.5f; s += 1.2f) {
                    const float a = edge + dir * 0.5f, c = edge + dir * 3.5f;
                    Rect stripe = alongZ ? Rect{{line + s, std::min(a, c)}, {line + s + 0.6f, std::max(a, c)}}
                                         : Rect{{std::min(a, c), line + s}, {std::max(a, c), line + s + 0.6f}};
                    paint(stripe);
                }
                const float stop = edge + dir * 4.2f;
                // The stop line spans the lane that drives into the junction at this end.
                const float lo = (end == 0) == alongZ ? -h + 0.3f : 0.1f;
                const float hi = (end == 0) == alongZ ? -0.1f : h - 0.3f;
                paint(alongZ ? Rect{{line + lo, std::min(stop, stop + dir * 0.4f)}, {line + hi, std::max(stop, stop + dir * 0.4f)}}
                             : Rect{{std::min(stop, stop + dir * 0.4f), line - hi}, {std::max(stop, stop + dir * 0.4f), line - lo}});
            }
            // Dashes of 3 m with gaps of 3 m, kept clear of the stop lines, which end 4.6 m from
            // the junction. A stretch from 0 to 40 gets dashes at 6, 12, 18, 24 and 30; a very
            // short one gets none.
            for (float t = from + 6.0f; t + 3.0f < to - 5.0f; t += 6.0f)
                paint(alongZ ? Rect{{line - 0.08f, t}, {line + 0.08f, t + 3.0f}} : Rect{{t, line - 0.08f}, {t + 3.0f, line + 0.08f}});
            // Edge lines of the parking strips.
            for (float s : {-h + 2.3f, h - 2.3f})
                paint(alongZ ? Rect{{line + s - 0.06f, from + 4.6f}, {line + s + 0.06f, to - 4.6f}}
                             : Rect{{from + 4.6f, line + s - 0.06f}, {to - 4.6f, line + s + 0.06f}});
        }
    };
    // Entries of streets.x are streets running along z, and their crossings are the entries of
    // streets.z; the next loop swaps the roles.
    for (float x : L.streets.x) street(true, x, L.streets.z);
    for (float z : L.streets.z) street(false, z, L.streets.x);
}

// Lays paving at kerb height over one raised block and closes its sides down to the road at y = 0.
void AddSlab(const Layout& L, const Rect& slab, Chunks& chunks, const Surfaces& S) {
    const float k = L.streets.kerb;
    chunks.Split(slab, S.pavement(), [&](Builder& b, const Rect& r) {
        b.Quad({r.min.x, k, r.min.y}, {r.max.x, k, r.min.y}, {r.max.x, k, r.max.y}, {r.min.x, k, r.max.y}, {0, 1, 0},
               r.min / kPavementTile, Vector2(r.max.x, r.min.y) / kPavementTile, r.max / kPavementTile,
               Vector2(r.min.x, r.max.y) / kPavementTile);
    });
    // Kerb stones along the slab's sides.
    const Vector2 kerbUv = SwatchUv(Swatch::Kerb);
    ForEachFace(slab, [&](Vector2 a, Vector2 c, Vector3 n) {
        const float len = glm::length(c - a);
        // The lower bound avoids dividing by zero on a side with no length; the loop below then
        // adds nothing for it.
        const Vector2 dir = (c - a) / std::max(len, 1e-4f);
        // Long sides are cut every 40 m so that each stretch lands in a chunk near it. A side of
        // 100 m gives 0 to 40, 40 to 80 and 80 to 100.
        for (float t = 0; t < len; t += 40.0f) {
            const float t1 = std::min(len, t + 40.0f);
            Vector2 p = a + dir * t, q = a + dir * t1;
            Builder& b = chunks.At((p + q) * 0.5f, S.palette());
            b.FlatQuad({p.x, 0, p.y}, {q.x, 0, q.y}, {q.x, k, q.y}, {p.x, k, p.y}, n, kerbUv);
        }
    });
}

// Four lawns a little above the paving, leaving a paved rim and two crossing paths.
void AddPark(const Layout& L, const Plaza& park, Chunks& chunks, const Surfaces& S) {
    // The negative growth shrinks the park by the sidewalk and one more metre, which leaves the
    // paved rim.
    const Rect r = park.rect().Grown(-(L.streets.sidewalk + 1.0f));
    const Vector2 c = r.centre();
    const float path = 2.0f;  // half width of the paths
    const float y = L.streets.kerb + 0.02f;
    const Rect lawns[4] = {{r.min, c - Vector2(path)},
                           {{c.x + path, r.min.y}, {r.max.x, c.y - path}},
                           {{r.min.x, c.y + path}, {c.x - path, r.max.y}},
                           {c + Vector2(path), r.max}};
    for (const Rect& lawn : lawns) {
        // In a small park the paths use up the room and a lawn's size falls to zero or below. With
        // 12 m left across, each lawn is 12 / 2 - 2 = 4 m wide; at 4 m or less there is none.
        if (lawn.size().x <= 0 || lawn.size().y <= 0) continue;
        chunks.Split(lawn, S.grass(), [&](Builder& b, const Rect& q) {
            b.Quad({q.min.x, y, q.min.y}, {q.max.x, y, q.min.y}, {q.max.x, y, q.max.y}, {q.min.x, y, q.max.y}, {0, 1, 0},
                   q.min / kGrassTile, Vector2(q.max.x, q.min.y) / kGrassTile, q.max / kGrassTile, Vector2(q.min.x, q.max.y) / kGrassTile);
        });
        // Low kerbs round each lawn.
        ForEachFace(lawn, [&](Vector2 a, Vector2 e, Vector3 n) {
            Builder& b = chunks.At((a + e) * 0.5f, S.palette());
            // This 2 cm strip closes the gap between the paving and the raised lawn.
            b.FlatQuad({a.x, L.streets.kerb, a.y}, {e.x, L.streets.kerb, e.y}, {e.x, y, e.y}, {a.x, y, a.y}, n, SwatchUv(Swatch::Kerb));
        });
    }
}

}  // namespace

// The plan must have been made from this same layout, and a layout with buildings needs at least
// one style, because AddBuilding indexes the style list directly.
CityVisuals MakeVisuals(const Layout& L, const Plan& plan, float chunkSize) {
    const Surfaces S{static_cast<int>(L.styles.size())};
    CityVisuals out;
    out.surfaces.resize(static_cast<size_t>(S.count()));
    auto material = [&](std::shared_ptr<sky::Texture> tex, const std::string& name) {
        auto m = std::make_shared<sky::Material>();
        m->mainTexture = std::move(tex);
        m->name = name;
        return m;
    };
    // The seed is moved on for each style so that facades do not share one random sequence.
    for (size_t s = 0; s < L.styles.size(); ++s)
        out.surfaces[s] = material(MakeFacadeTexture(L.styles[s], L.seed + static_cast<uint32_t>(s) * 101u), "City/" + L.styles[s].name);
    out.surfaces[static_cast<size_t>(S.shop())] = material(MakeShopfrontTexture(L.seed), "City/Shopfront");
    out.surfaces[static_cast<size_t>(S.roof())] = material(MakeRoofTexture(L.seed), "City/Roof");
    out.surfaces[static_cast<size_t>(S.palette())] = material(MakePaletteTexture(L), "City/Palette");
    out.surfaces[static_cast<size_t>(S.asphalt())] = material(MakeAsphaltTexture(L.seed), "City/Asphalt");
    out.surfaces[static_cast<size_t>(S.pavement())] = material(MakePavementTexture(L.seed), "City/Pavement");
    out.surfaces[static_cast<size_t>(S.grass())] = material(MakeGrassTexture(L.seed), "City/Grass");

    Chunks chunks(L.ground, chunkSize, S.count());
    AddStreets(L, chunks, S);
    for (const Rect& slab : plan.slabs) AddSlab(L, slab, chunks, S);
    for (const Plaza& p : L.plazas)
        if (p.kind == PlazaKind::Park) AddPark(L, p, chunks, S);
    for (const Building& b : L.buildings) {
        // A building whose style name matches nothing falls back to style 0. If two styles share a
        // name, the later one wins, since the search does not stop at the first match.
        int style = 0;
        for (size_t s = 0; s < L.styles.size(); ++s)
            if (L.styles[s].name == b.style) style = static_cast<int>(s);
        AddBuilding(L, b, style, S, chunks);
    }
    for (const RoofBox& rb : plan.roofBoxes) AddRoofBox(rb, chunks, S);
    for (const PlacedProp& p : plan.props) AddProp(p, chunks, S);
    out.pieces = chunks.Finish(out.vertexCount);
    return out;
}

}  // namespace skyline::city::detail
