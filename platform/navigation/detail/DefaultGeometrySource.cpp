#include "platform/navigation/detail/DefaultGeometrySource.h"

#include "platform/core/World.h"

#if SKY_NAV_WITH_PHYSICS
#include "platform/physics/PhysicsWorld.h"
#endif

namespace sky::nav {

namespace {

#if SKY_NAV_WITH_PHYSICS
class PhysicsGeometrySource final : public NavMeshGeometrySource {
public:
    void Collect(World& world, const NavMeshBuildSettings& settings, NavMeshGeometry& out) override {
        StaticGeometry g;
        StaticGeometryOptions options;
        options.layers = LayerMask(settings.layerMask);
        world.System<PhysicsWorld>().CollectStaticGeometry(g, options);
        const int base = static_cast<int>(out.vertices.size());
        const int baseTriangle = out.triangleCount();
        out.vertices.insert(out.vertices.end(), g.vertices.begin(), g.vertices.end());
        out.indices.reserve(out.indices.size() + g.indices.size());
        const bool facingKnown = g.triangleFacesOut.size() == static_cast<size_t>(g.triangleCount());
        for (size_t t = 0; t + 2 < g.indices.size(); t += 3) {
            int a = g.indices[t], b = g.indices[t + 1], c = g.indices[t + 2];
            // Walkability only asks whether a triangle faces up. A solid's own faces keep their
            // outward facing, so its underside stays unwalkable input: it lies under the solid,
            // where nothing stands, and the bake then leaves out the ground's underside at the
            // bottom of every tile. A mesh's winding is its asset's, which may be either way, so
            // its triangles are all turned up; one that really points down lies under solid
            // matter, where the height filters drop it.
            if (facingKnown && g.triangleFacesOut[t / 3]) {
                out.indices.insert(out.indices.end(), {base + a, base + b, base + c});
                continue;
            }
            const Vector3 n = glm::cross(g.vertices[b] - g.vertices[a], g.vertices[c] - g.vertices[a]);
            if (n.y < 0) std::swap(b, c);
            out.indices.insert(out.indices.end(), {base + a, base + b, base + c});
        }
        // Boxes, spheres and capsules are closed and convex, so the bake fills them.
        const int colliders = static_cast<int>(g.colliderFirstTriangle.size());
        for (int i = 0; facingKnown && i < colliders; ++i) {
            const int first = g.colliderFirstTriangle[static_cast<size_t>(i)];
            const int end = i + 1 < colliders ? g.colliderFirstTriangle[static_cast<size_t>(i) + 1] : g.triangleCount();
            if (first < end && g.triangleFacesOut[static_cast<size_t>(first)])
                out.solids.push_back({baseTriangle + first, end - first});
        }
    }
};
#endif

class NoGeometrySource final : public NavMeshGeometrySource {
public:
    void Collect(World&, const NavMeshBuildSettings&, NavMeshGeometry&) override {}
};

}  // namespace

std::shared_ptr<NavMeshGeometrySource> MakeDefaultGeometrySource() {
#if SKY_NAV_WITH_PHYSICS
    return std::make_shared<PhysicsGeometrySource>();
#else
    return std::make_shared<NoGeometrySource>();
#endif
}

}  // namespace sky::nav
