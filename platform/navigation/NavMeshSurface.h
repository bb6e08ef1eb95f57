#pragma once
// Marks a scene as navigable. When its scene is activated (or, for a surface created at run
// time, when it starts) the navigation mesh of the World is baked from the static geometry of
// every loaded scene with this surface's settings; the built tiles are cached on disk, so an
// unchanged scene loads its mesh instead of rebuilding it (see NavigationSystem).
//
// One mesh serves the whole World: with several surfaces loaded, the one that baked last
// decides the settings. Removing the surface that baked the mesh removes the mesh.
#include "platform/core/Component.h"
#include "platform/navigation/NavMeshBuildSettings.h"

#include <cstdint>

namespace sky {

template <class T> class TypeBuilder;

class NavMeshSurface final : public Component {
public:
    // See NavMeshBuildSettings for units and limits.
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float maxSlope = 45.0f;
    float stepHeight = 0.4f;
    float cellSize = 0.2f;
    float cellHeight = 0.1f;
    int tileSize = 64;
    float minRegionArea = 2.0f;
    // Physics layers whose static colliders are baked (bit mask; -1 = every layer).
    int layerMask = -1;
    // Keep baked tiles in the on-disk cache.
    bool useCache = true;

    NavMeshBuildSettings settings() const;

    // Bakes now (replacing the World's mesh); also a designer operation.
    void BuildNavMesh();
    // Drops the World's mesh if this surface baked it.
    void RemoveData();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    static void Reflect(TypeBuilder<NavMeshSurface>& t);

private:
    friend class NavigationSystem;
    bool m_baked = false;
};

}  // namespace sky
