#pragma once
// Draws the built city: a few merged meshes per ground chunk and surface, each culled against
// the camera's frustum as a whole, so the draw calls stay bounded by chunks x surfaces however
// many buildings stand in the layout. Filled by CityBuilder; draws nothing until then.
#include "platform/render/Renderer.h"

#include <memory>

namespace skyline {

namespace city::detail {
struct CityVisuals;
}

class CityRenderer : public sky::Renderer {
public:
    void SetVisuals(std::shared_ptr<const city::detail::CityVisuals> visuals);
    const city::detail::CityVisuals* visuals() const { return m_visuals.get(); }
    // Meshes handed to the last frame, and meshes culled in it.
    size_t lastDrawn() const { return m_lastDrawn; }
    size_t lastCulled() const { return m_lastCulled; }

    void Collect(sky::FrameBuilder& frame) override;
    static void Reflect(sky::TypeBuilder<CityRenderer>&) {}

private:
    std::shared_ptr<const city::detail::CityVisuals> m_visuals;
    size_t m_lastDrawn = 0, m_lastCulled = 0;
};

}  // namespace skyline
