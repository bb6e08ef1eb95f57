/*
 * Builds what one camera draws: culls meshes, groups opaque ones into instanced batches and orders
 * blended ones by depth. Begin must come first, since it sets the target frame, the camera axes
 * and the frustum planes that AddMesh relies on; End comes after the last addition. The batches
 * and m_index, which maps a key to a position in the opaque list, live on between frames, so a
 * repeated scene reuses their storage.
 */
#include "platform/render/RenderFrame.h"

#include "platform/core/Transform.h"
#include "platform/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace sky {

size_t RenderFrame::instanceCount() const {
    size_t n = blended.size();
    for (const auto& b : opaque) n += b.instances.size();
    return n;
}

// Covers the same five fields as BatchKey's equality, so equal keys hash alike.
size_t FrameBuilder::KeyHash::operator()(const BatchKey& k) const {
    size_t h = std::hash<const void*>()(k.mesh);
    h ^= std::hash<const void*>()(k.texture) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h ^ (static_cast<size_t>(k.mode) << 1) ^ (static_cast<size_t>(k.lit) << 4) ^ (static_cast<size_t>(k.castShadows) << 5);
}

void FrameBuilder::Begin(const Camera& camera, RenderFrame& frame) {
    m_frame = &frame;
    // Keep the batches' storage from frame to frame; only their contents change.
    for (auto& b : frame.opaque) b.instances.clear();
    frame.blended.clear();
    for (auto& d : frame.dynamic) d.vertices.clear();
    culled = 0;

    const Transform& t = camera.transform();
    m_cameraPos = t.position();
    Quaternion r = t.rotation();
    m_cameraRight = r * Vector3(1, 0, 0);
    m_cameraUp = r * Vector3(0, 1, 0);
    m_cameraForward = r * Vector3(0, 0, 1);
    m_view = camera.worldToCameraMatrix();
    frame.view = m_view;
    frame.projection = camera.projectionMatrix();
    frame.cameraPosition = m_cameraPos;
    frame.clearColor = camera.backgroundColor;
    frame.nearPlane = camera.nearClipPlane;
    frame.farPlane = camera.farClipPlane;
    if (drawDistance > 0 && drawDistance < camera.farClipPlane && !camera.orthographic) {
        // The far plane stays at least 0.01 beyond the near one, so the depth range cannot
        // collapse.
        frame.farPlane = std::max(camera.nearClipPlane + 0.01f, drawDistance);
        frame.projection = glm::perspectiveLH_NO(glm::radians(std::clamp(camera.fieldOfView, 1.0f, 179.0f)), camera.aspect(),
                                                 std::max(0.01f, camera.nearClipPlane), frame.farPlane);
    }

    // Frustum planes (Gribb-Hartmann) of projection * view; a point p is inside when
    // dot(plane.xyz, p) + plane.w >= 0 for all six.
    Matrix4x4 m = glm::transpose(frame.projection * m_view);
    // glm indexes columns, so after the transpose m[i] is row i. Row 3 plus or minus row 0 gives
    // left and right, row 1 bottom and top, row 2 near and far.
    m_planes[0] = m[3] + m[0];
    m_planes[1] = m[3] - m[0];
    m_planes[2] = m[3] + m[1];
    m_planes[3] = m[3] - m[1];
    m_planes[4] = m[3] + m[2];
    m_planes[5] = m[3] - m[2];
    // Unit normals make the plane test yield world distances, which AddMesh compares with a
    // radius.
    for (auto& p : m_planes) p /= std::max(1e-6f, glm::length(Vector3(p)));
}

void FrameBuilder::End() {
    RenderFrame& f = *m_frame;
    // Batches that received nothing this frame are dropped; the index is rebuilt then.
    size_t before = f.opaque.size();
    std::erase_if(f.opaque, [](const DrawBatch& b) { return b.instances.empty(); });
    std::erase_if(f.dynamic, [](const DynamicBatch& b) { return b.vertices.empty(); });
    // Erasing shifts later batches down: dropping position 1 of three moves 2 to 1, and stored
    // positions would point at the wrong batch. An unchanged size means nothing moved.
    if (f.opaque.size() != before) {
        m_index.clear();
        for (size_t i = 0; i < f.opaque.size(); ++i) m_index[f.opaque[i].key] = i;
    }
    // The stable sort keeps items of equal depth in the order they were added.
    std::stable_sort(f.blended.begin(), f.blended.end(),
                     [](const BlendedItem& a, const BlendedItem& b) { return a.depth > b.depth; });
}

void FrameBuilder::AddMesh(const std::shared_ptr<const Mesh>& mesh, const Matrix4x4& model, const Material& material,
                           bool castShadows, const Color& tint, const Color& glow) {
    if (!mesh) return;
    const Bounds& b = mesh->bounds();
    Vector3 centre = Vector3(model * Vector4(b.center, 1));
    float sx = glm::length(Vector3(model[0])), sy = glm::length(Vector3(model[1])), sz = glm::length(Vector3(model[2]));
    // A bounding sphere from the half diagonal and the largest axis scale: a unit cube scaled (2,
    // 1, 1) gets 0.866 * 2 = 1.73, which is generous but covers any rotation.
    float radius = glm::length(b.size() * 0.5f) * std::max({sx, sy, sz});
    for (const auto& p : m_planes)
        if (glm::dot(Vector3(p), centre) + p.w < -radius) {
            ++culled;
            return;
        }

    BatchKey key{mesh.get(), material.mainTexture.get(), material.renderMode, material.lit, castShadows};
    InstanceData inst{model,
                      {material.color.r * tint.r, material.color.g * tint.g, material.color.b * tint.b, material.color.a * tint.a},
                      {material.emission.r + glow.r, material.emission.g + glow.g, material.emission.b + glow.b, material.emission.a}};
    if (material.blended()) {
        // Depth is taken at the centre of the bounds, so whole meshes are ordered, not their
        // triangles.
        float depth = (m_view * Vector4(centre, 1)).z;
        m_frame->blended.push_back({key, mesh, material.mainTexture, inst, depth});
        return;
    }
    auto it = m_index.find(key);
    // The index belongs to the builder and the list to the frame, so a found position is checked
    // for range and key before use.
    if (it == m_index.end() || it->second >= m_frame->opaque.size() || !(m_frame->opaque[it->second].key == key)) {
        m_frame->opaque.push_back({key, mesh, material.mainTexture, {}});
        it = m_index.insert_or_assign(key, m_frame->opaque.size() - 1).first;
    }
    m_frame->opaque[it->second].instances.push_back(inst);
}

// Finds the batch by texture and mode, or adds one. The returned reference holds only until the
// next call, as adding a batch can move the others. Opaque materials are treated as Transparent
// here.
std::vector<DynamicVertex>& FrameBuilder::Dynamic(const Material& material) {
    RenderMode mode = material.renderMode == RenderMode::Opaque ? RenderMode::Transparent : material.renderMode;
    for (auto& d : m_frame->dynamic)
        if (d.texture == material.mainTexture && d.mode == mode) return d.vertices;
    m_frame->dynamic.push_back({material.mainTexture, mode, {}});
    return m_frame->dynamic.back().vertices;
}

}  // namespace sky
