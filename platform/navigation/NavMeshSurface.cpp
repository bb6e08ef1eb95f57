/*
 * Turns a surface's fields into bake settings and has the World's NavigationSystem bake with them.
 * Awake makes the system exist before scene activation, Start covers a surface that no activation
 * baked, and BuildNavMesh bakes on demand. On removal the system drops the mesh only if this
 * surface owns it.
 */
#include "platform/navigation/NavMeshSurface.h"

#include "platform/core/World.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/reflect/Registry.h"

namespace sky {

NavMeshBuildSettings NavMeshSurface::settings() const {
    NavMeshBuildSettings s;
    s.agentRadius = agentRadius;
    s.agentHeight = agentHeight;
    s.maxSlope = maxSlope;
    s.stepHeight = stepHeight;
    s.cellSize = cellSize;
    s.cellHeight = cellHeight;
    s.tileSize = tileSize;
    s.minRegionArea = minRegionArea;
    // The field is signed, so its default of -1 converts to 0xFFFFFFFF, which selects every layer.
    s.layerMask = static_cast<uint32_t>(layerMask);
    return s;
}

void NavMeshSurface::Awake() {
    // The system must exist when the scene activates, so that it bakes then.
    world().System<NavigationSystem>();
}

void NavMeshSurface::Start() {
    // A surface made at run time (no scene activation) bakes here, unless another already did.
    NavigationSystem& nav = world().System<NavigationSystem>();
    // m_baked skips a surface that scene activation already baked; the owner test keeps this one
    // from replacing the mesh of another surface.
    if (!m_baked && nav.owner() == nullptr) nav.BakeFor(*this);
}

void NavMeshSurface::OnDestroy() {
    if (auto* nav = world().FindSystem<NavigationSystem>()) nav->SurfaceRemoved(*this);
}

void NavMeshSurface::BuildNavMesh() { world().System<NavigationSystem>().BakeFor(*this); }

void NavMeshSurface::RemoveData() {
    if (auto* nav = world().FindSystem<NavigationSystem>()) nav->SurfaceRemoved(*this);
    // SurfaceRemoved does not touch this flag, so it is cleared here, whether or not this surface
    // owned the mesh.
    m_baked = false;
}

void NavMeshSurface::Reflect(TypeBuilder<NavMeshSurface>& t) {
    t.Field("agentRadius", &NavMeshSurface::agentRadius)
        .Field("agentHeight", &NavMeshSurface::agentHeight)
        .Field("maxSlope", &NavMeshSurface::maxSlope)
        .Field("stepHeight", &NavMeshSurface::stepHeight)
        .Field("cellSize", &NavMeshSurface::cellSize)
        .Field("cellHeight", &NavMeshSurface::cellHeight)
        .Field("tileSize", &NavMeshSurface::tileSize)
        .Field("minRegionArea", &NavMeshSurface::minRegionArea)
        .Field("layerMask", &NavMeshSurface::layerMask)
        .Field("useCache", &NavMeshSurface::useCache)
        .Op("BuildNavMesh", &NavMeshSurface::BuildNavMesh)
        .Op("RemoveData", &NavMeshSurface::RemoveData);
}

}  // namespace sky
