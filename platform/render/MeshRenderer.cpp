#include "platform/render/MeshRenderer.h"

#include "platform/core/Transform.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/RenderFrame.h"

namespace sky {

void MeshRenderer::Collect(FrameBuilder& frame) {
    // The filter can be added after the renderer; look again while it is missing.
    if (!m_filter || !m_filter->IsAlive()) m_filter = GetComponent<MeshFilter>();
    if (!m_filter) return;
    auto mesh = m_filter->sharedMesh();
    if (!mesh) return;
    frame.AddMesh(mesh, transform().localToWorldMatrix(), sharedMaterial(), castShadows);
}

}  // namespace sky
