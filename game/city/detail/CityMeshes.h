#pragma once
// The city's drawn geometry: everything static merged into a few meshes per square chunk of
// the ground and per surface (one facade texture per style, shopfronts, roofs, a palette for
// trims, markings and props, asphalt, paving). A chunk is culled as a whole, and the number of
// meshes is bounded by chunks x surfaces however many buildings the layout holds.
#include "game/city/CityLayout.h"
#include "game/city/detail/CityPlan.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

#include <memory>
#include <vector>

namespace skyline::city::detail {

struct CityPiece {
    std::shared_ptr<const sky::Mesh> mesh;
    int surface = 0;  // index into CityVisuals::surfaces
};

struct CityVisuals {
    std::vector<std::shared_ptr<sky::Material>> surfaces;
    std::vector<CityPiece> pieces;
    size_t vertexCount = 0;
};

// chunkSize: metres per side of a chunk (> 0).
CityVisuals MakeVisuals(const Layout& layout, const Plan& plan, float chunkSize = 220.0f);

}  // namespace skyline::city::detail
