#pragma once
// Builds the city district from its layout file when its object first becomes active: static
// colliders for the ground, the raised blocks, every building and rooftop box and prop; the
// rooftop edge points of straight moves (StraightMoveBuilding) and the climbable faces
// ("ClimbWall" trigger volumes) of each building; parked cars from their template; the traffic
// lanes and the traffic system; the merged meshes that draw it all (CityRenderer); and the
// named anchors (CityAnchor). At Start the navigation mesh over the walkable city is baked, or
// loaded from the on-disk cache named after the layout's hash.
//
// A layout that fails its checks builds nothing: the error (file, JSON path, entry) is logged
// and kept in error(). The same layout always builds the same city.
#include "game/city/CityAnchor.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/navigation/NavMeshBuildSettings.h"
#include "platform/navigation/NavMeshGeometry.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sky {
template <class T> class TypeBuilder;
}

namespace skyline {

namespace city {
struct Layout;
namespace detail {
struct Plan;
}
}  // namespace city

class CityBuilder : public sky::Component {
public:
    // Content path of the layout ("city/Downtown.json").
    std::string layout = "city/Downtown.json";
    // Bake (or load) the nav mesh at Start.
    bool navMesh = true;

    bool built() const { return m_layout != nullptr; }
    const std::string& error() const { return m_error; }
    // The layout the city was built from (null before a successful build).
    const city::Layout* cityLayout() const { return m_layout.get(); }
    std::optional<CityAnchorPose> FindAnchor(std::string_view name) const;
    std::vector<std::string> AnchorNames() const;
    // The cache name of the city's nav mesh ("City-<layout hash>"), empty before a build.
    std::string navCacheName() const;

    // Builds now unless built already (Awake calls it); false with error() set on failure.
    bool Build();
    // Bakes the nav mesh (or loads it from the cache) once; Start calls it when navMesh is set.
    void BakeNavMesh();
    // What the nav mesh is baked from: the static colliders of the loaded scenes (buildings and
    // rooftop boxes are box colliders, which the bake fills, so nothing inside one is walkable).
    void MakeNavMeshInput(sky::NavMeshBuildSettings& settings, sky::NavMeshGeometry& geometry);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    static void Reflect(sky::TypeBuilder<CityBuilder>& t);

private:
    void MakeObjects(const city::Layout& L, const city::detail::Plan& plan);
    std::shared_ptr<const city::Layout> m_layout;
    std::map<std::string, CityAnchorPose, std::less<>> m_anchors;
    std::string m_error;
    bool m_baked = false;
};

}  // namespace skyline
