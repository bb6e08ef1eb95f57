/*
 * Draws a car and its wheels from a few simple meshes, sized by fields instead of modelled assets.
 * Extrude turns two side profiles into unit-sized body and cabin meshes, built once and shared by
 * all cars. Collect then derives each part's place and size in the object's local space, and hands
 * mesh, matrix and colour to the frame builder. Since dimensions enter only through those
 * matrices, changing a field needs no mesh rebuild.
 */
#include "platform/render/CarFigure.h"

#include "platform/core/Transform.h"
#include "platform/reflect/Registry.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderFrame.h"

#include <glm/gtc/matrix_transform.hpp>

#include <vector>

namespace sky {

namespace {

// A convex side profile (z forward, y up; any winding) extruded from x = -0.5 to 0.5, with
// flat-shaded faces so the body keeps crisp panel edges.
std::shared_ptr<const Mesh> Extrude(const char* name, const std::vector<Vector2>& profile) {
    // The profile must be convex with at least three points, no two neighbours equal: the end caps
    // are triangle fans, and a zero-length edge has no normal. Faces share no vertices, which
    // keeps the shading flat. The 10-point body gives 60 vertices and 36 triangles.
    std::vector<MeshVertex> v;
    std::vector<uint32_t> idx;
    Vector2 centre(0);
    for (const Vector2& p : profile) centre += p;
    centre /= static_cast<float>(profile.size());
    auto tri = [&](uint32_t a, uint32_t b, uint32_t c) {
        // Front faces are counter-clockwise seen from outside in this left-handed frame, where
        // cross(c - a, b - a) points outwards.
        Vector3 face = glm::cross(v[c].position - v[a].position, v[b].position - v[a].position);
        // The vertices of a face share one normal, so checking the first is enough. Swapping two
        // corners reverses the winding, which is why the profile may run either way round.
        if (glm::dot(face, v[a].normal) < 0) std::swap(b, c);
        idx.insert(idx.end(), {a, b, c});
    };
    for (float side : {-0.5f, 0.5f}) {
        uint32_t base = static_cast<uint32_t>(v.size());
        // A profile point (z, y) becomes (side, y, z). side * 2 gives the normal -1 or 1, and u
        // moves from -0.5..0.5 to 0..1.
        for (const Vector2& p : profile) v.push_back({{side, p.y, p.x}, {side * 2, 0, 0}, {p.x + 0.5f, p.y}});
        for (uint32_t k = 1; k + 1 < profile.size(); ++k) tri(base, base + k, base + k + 1);
    }
    for (size_t k = 0; k < profile.size(); ++k) {
        // The modulo joins the last point back to the first, closing the outline.
        Vector2 a = profile[k], b = profile[(k + 1) % profile.size()];
        Vector2 edge = b - a;
        // A perpendicular of the edge, flipped if it points towards the centre. The cabin's floor
        // edge (0.5, 0) gives (0, -1); its midpoint lies below the centre, so it stays pointing
        // down.
        Vector2 n2 = glm::normalize(Vector2(edge.y, -edge.x));
        if (glm::dot(n2, (a + b) * 0.5f - centre) < 0) n2 = -n2;
        Vector3 n(0, n2.y, n2.x);
        uint32_t base = static_cast<uint32_t>(v.size());
        v.push_back({{-0.5f, a.y, a.x}, n, {0, 0}});
        v.push_back({{0.5f, a.y, a.x}, n, {1, 0}});
        v.push_back({{0.5f, b.y, b.x}, n, {1, 1}});
        v.push_back({{-0.5f, b.y, b.x}, n, {0, 1}});
        tri(base, base + 1, base + 2);
        tri(base, base + 2, base + 3);
    }
    return std::make_shared<const Mesh>(name, std::move(v), std::move(idx));
}

// Unit length (z -0.5..0.5) and unit height (y 0..1): bumpers, a sloped bonnet and boot.
const std::shared_ptr<const Mesh>& LowerBody() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const auto mesh = Extrude("CarBody", {{-0.5f, 0.18f}, {-0.49f, 0.80f}, {-0.44f, 1.0f}, {-0.30f, 1.0f},
                                                 {0.22f, 1.0f}, {0.42f, 0.86f}, {0.5f, 0.62f}, {0.5f, 0.18f},
                                                 {0.46f, 0.0f}, {-0.46f, 0.0f}});
    return mesh;
}

// The cabin: a raked windscreen and rear window over unit length and height.
const std::shared_ptr<const Mesh>& Cabin() {
    // The base, -0.30 to 0.20, rests on the flat top of LowerBody, which runs from -0.44 to 0.22.
    // Collect repeats the top edge's -0.22 and 0.03 to place the roof, so change them together.
    static const auto mesh = Extrude("CarCabin", {{-0.30f, 0.0f}, {0.20f, 0.0f}, {0.03f, 1.0f}, {-0.22f, 1.0f}});
    return mesh;
}

// Scaling comes last in the product, so size does not stretch centre. Extrude's meshes start at y
// = 0, so for them centre is the middle of the underside.
Matrix4x4 Box(const Matrix4x4& base, Vector3 centre, Vector3 size) {
    return glm::scale(glm::translate(base, centre), size);
}

}  // namespace

void CarFigure::Collect(FrameBuilder& frame) {
    const Matrix4x4 root = transform().localToWorldMatrix();
    const Material& mat = sharedMaterial();
    // The body takes 58% of the height above the clearance and the cabin the rest, less 0.03 for
    // the roof. With clearance 0.2 and height 1.4, the body top is 0.896 and the cabin 0.474 high.
    // Height must exceed clearance by more than about 0.072, or the cabin height is no longer
    // positive.
    const float bodyTop = clearance + (height - clearance) * 0.58f;
    const float bodyHeight = bodyTop - clearance;
    const float cabinHeight = height - bodyTop - 0.03f;
    // Body and cabin share the body's length scale, so their profiles line up.
    frame.AddMesh(LowerBody(), Box(root, {0, clearance, 0}, {width, bodyHeight, length}), mat, castShadows, paintColor);
    frame.AddMesh(Cabin(), Box(root, {0, bodyTop, 0}, {width * 0.88f, cabinHeight, length}), mat, castShadows, glassColor);
    // The painted roof and the pillars between the windows.
    const float roofZ = (-0.22f + 0.03f) * 0.5f * length, roofLen = 0.25f * length;
    // The roof covers the cabin's top edge: at length 4 it is 1.0 long, centred at z = -0.38.
    frame.AddMesh(Mesh::Cube(), Box(root, {0, height - 0.02f, roofZ}, {width * 0.86f, 0.05f, roofLen}), mat, castShadows, paintColor);
    for (float side : {-1.0f, 1.0f}) {
        // The cabin's half width is 0.44 of width, so 0.442 puts the pillars just proud of the
        // glass.
        frame.AddMesh(Mesh::Cube(), Box(root, {side * width * 0.442f, bodyTop + cabinHeight * 0.5f, -0.06f * length},
                                        {0.02f, cabinHeight * 0.96f, 0.06f}),
                      mat, false, paintColor);
    }
    const auto& cube = Mesh::Cube();
    // Bumpers, grille.
    const float front = length * 0.5f, rear = -length * 0.5f;
    // Set 0.02 inwards but 0.10 deep, each bumper reaches 0.03 past the body's end. The plates are
    // centred at 0.035 so that they lie on its outer face.
    frame.AddMesh(cube, Box(root, {0, clearance + 0.10f, front - 0.02f}, {width * 0.96f, 0.16f, 0.10f}), mat, castShadows, trimColor);
    frame.AddMesh(cube, Box(root, {0, clearance + 0.10f, rear + 0.02f}, {width * 0.96f, 0.16f, 0.10f}), mat, castShadows, trimColor);
    frame.AddMesh(cube, Box(root, {0, clearance + bodyHeight * 0.42f, front}, {width * 0.34f, bodyHeight * 0.22f, 0.02f}), mat, false, trimColor);
    // Number plates on the bumpers: seen from the chase camera, the rear reads as a car's.
    for (float z : {front + 0.035f, rear - 0.035f})
        frame.AddMesh(cube, Box(root, {0, clearance + 0.10f, z}, {width * 0.26f, 0.10f, 0.01f}), mat, false, Color{0.92f, 0.92f, 0.86f, 1});
    // Lamps: emissive, so they read at night and in shadow.
    const Color head{headlightColor.r * lightIntensity, headlightColor.g * lightIntensity, headlightColor.b * lightIntensity, 1};
    // An intensity of 0 leaves the lamps with just their base colour.
    const Color tail{0.9f * lightIntensity, 0.05f * lightIntensity, 0.04f * lightIntensity, 1};
    for (float side : {-1.0f, 1.0f}) {
        // The lamp spans 0.37 to 0.53 of the body height, within the upright part of the nose
        // profile (0.18 to 0.62). Moving it higher would leave it off the sloping bonnet edge.
        Matrix4x4 h = Box(root, {side * width * 0.34f, clearance + bodyHeight * 0.45f, front - 0.005f}, {width * 0.20f, bodyHeight * 0.16f, 0.03f});
        frame.AddMesh(cube, h, mat, false, Color{0.9f, 0.9f, 0.85f, 1}, head);
        Matrix4x4 t = Box(root, {side * width * 0.38f, clearance + bodyHeight * 0.66f, rear + 0.01f}, {width * 0.18f, bodyHeight * 0.14f, 0.03f});
        frame.AddMesh(cube, t, mat, false, Color{0.5f, 0.02f, 0.02f, 1}, tail);
    }
}

void WheelFigure::Collect(FrameBuilder& frame) {
    const Matrix4x4 root = transform().localToWorldMatrix();
    const Material& mat = sharedMaterial();
    // The cylinder primitive's axis is Y: turn it onto the axle (X).
    const Matrix4x4 axle = glm::rotate(root, glm::radians(90.0f), Vector3(0, 0, 1));
    const float d = radius * 2;
    frame.AddMesh(Mesh::Cylinder(), glm::scale(axle, {d, width, d}), mat, castShadows, tyreColor);
    // Rim, spokes and hub are each a little wider than the part before (1.04, 1.08, 1.12), so
    // their faces stand out instead of coinciding and flickering.
    frame.AddMesh(Mesh::Cylinder(), glm::scale(axle, {d * 0.62f, width * 1.04f, d * 0.62f}), mat, false, rimColor);
    const Color spoke{rimColor.r * 0.55f, rimColor.g * 0.55f, rimColor.b * 0.55f, 1};
    for (int k = 0; k < 3; ++k) {
        // Each bar crosses the whole wheel, so three at 0, 60 and 120 degrees make six spokes.
        // They turn from root, not axle, because their width already lies along X.
        Matrix4x4 s = glm::rotate(root, glm::radians(60.0f * static_cast<float>(k)), Vector3(1, 0, 0));
        frame.AddMesh(Mesh::Cube(), glm::scale(s, {width * 1.08f, d * 0.56f, d * 0.07f}), mat, false, spoke);
    }
    frame.AddMesh(Mesh::Cylinder(), glm::scale(axle, {d * 0.16f, width * 1.12f, d * 0.16f}), mat, false, rimColor);
}

// These names are the keys scene files use under "fields"; renaming one makes files that still use
// the old key fail to load.
void CarFigure::Reflect(TypeBuilder<CarFigure>& t) {
    t.Field("paintColor", &CarFigure::paintColor)
        .Field("glassColor", &CarFigure::glassColor)
        .Field("trimColor", &CarFigure::trimColor)
        .Field("length", &CarFigure::length)
        .Field("width", &CarFigure::width)
        .Field("height", &CarFigure::height)
        .Field("clearance", &CarFigure::clearance)
        .Field("headlightColor", &CarFigure::headlightColor)
        .Field("lightIntensity", &CarFigure::lightIntensity);
}

void WheelFigure::Reflect(TypeBuilder<WheelFigure>& t) {
    t.Field("radius", &WheelFigure::radius)
        .Field("width", &WheelFigure::width)
        .Field("tyreColor", &WheelFigure::tyreColor)
        .Field("rimColor", &WheelFigure::rimColor);
}

}  // namespace sky
