#pragma once
// Draws the MeshFilter's mesh of the same object with this renderer's material, lit by the
// scene's directional light and ambient light, with fog.
#include "platform/render/Renderer.h"

namespace sky {

class MeshFilter;

class MeshRenderer : public Renderer {
public:
    void Collect(FrameBuilder& frame) override;
    static void Reflect(TypeBuilder<MeshRenderer>&) {}

private:
    MeshFilter* m_filter = nullptr;  // looked up once per frame while missing
};

}  // namespace sky
