/*
 * Submits the shared, prebuilt pieces to a frame and derives drawn and culled counts from the
 * frame's counter.
 */
#include "game/city/CityRenderer.h"

#include "game/city/detail/CityMeshes.h"
#include "platform/render/RenderFrame.h"

namespace skyline {

void CityRenderer::SetVisuals(std::shared_ptr<const city::detail::CityVisuals> visuals) { m_visuals = std::move(visuals); }

void CityRenderer::Collect(sky::FrameBuilder& frame) {
    // Zeroed before the early return, so missing visuals leave no stale counts.
    m_lastDrawn = m_lastCulled = 0;
    if (!m_visuals) return;
    // The meshes are in world space already: one identity transform for all.
    static const sky::Matrix4x4 identity(1.0f);
    // The counter may start above zero: going from 10 to 14 means 4 culled here, so 20 pieces give
    // 16 drawn.
    const size_t culledBefore = frame.culled;
    for (const auto& piece : m_visuals->pieces)
        frame.AddMesh(piece.mesh, identity, *m_visuals->surfaces[static_cast<size_t>(piece.surface)], castShadows);
    m_lastCulled = frame.culled - culledBefore;
    m_lastDrawn = m_visuals->pieces.size() - m_lastCulled;
}

}  // namespace skyline
