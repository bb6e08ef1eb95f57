#pragma once
// What one camera draws in one frame, built on the CPU by the render system from every
// registered renderer and handed to the backend (OpenGL in a window, the null renderer
// headless). Meshes that share a mesh, texture and blend state are batched into instanced
// draws; blended geometry is sorted back to front.
#include "platform/core/Math.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace sky {

class Camera;

struct InstanceData {
    Matrix4x4 model;
    Color color;
    Color emission;
};

struct BatchKey {
    const Mesh* mesh = nullptr;
    const Texture* texture = nullptr;
    RenderMode mode = RenderMode::Opaque;
    bool lit = true;
    bool castShadows = true;
    friend bool operator==(const BatchKey&, const BatchKey&) = default;
};

struct DrawBatch {
    BatchKey key;
    std::shared_ptr<const Mesh> mesh;
    std::shared_ptr<Texture> texture;
    std::vector<InstanceData> instances;
};

// One blended mesh instance, drawn alone in back-to-front order.
struct BlendedItem {
    BatchKey key;
    std::shared_ptr<const Mesh> mesh;
    std::shared_ptr<Texture> texture;
    InstanceData instance;
    float depth = 0;
};

struct DynamicVertex {
    Vector3 position;
    Color color;
    Vector2 uv;
};

// Triangles made on the CPU each frame (lines, particles), three vertices per triangle.
struct DynamicBatch {
    std::shared_ptr<Texture> texture;
    RenderMode mode = RenderMode::Transparent;
    std::vector<DynamicVertex> vertices;
};

struct RenderFrame {
    // Camera
    Matrix4x4 view{1};
    Matrix4x4 projection{1};
    Vector3 cameraPosition{0, 0, 0};
    Vector4 viewport{0, 0, 1, 1};  // pixels: x, y, width, height (bottom-left origin)
    Color clearColor;
    float nearPlane = 0.3f, farPlane = 1000;
    // Light
    bool hasLight = false;
    Vector3 lightDirection{0, -1, 0};  // the way the rays travel
    Color lightColor = Color::Black();
    bool shadows = false;
    // Many filtered taps (soft edges) rather than one (hard edges).
    bool softShadows = true;
    int shadowResolution = 2048;
    float shadowDistance = 60;
    float renderScale = 1;
    Color ambient;
    // Fog: mode 0 none, 1 linear, 2 exp, 3 exp2
    int fogMode = 0;
    Color fogColor;
    float fogDensity = 0, fogStart = 0, fogEnd = 1;
    // Sky: a gradient from the horizon up to the zenith (and down to the ground colour below
    // the horizon), with the sun's disc opposite the light direction.
    bool sky = false;
    Color skyZenith{0.25f, 0.45f, 0.78f, 1};
    Color skyHorizon{0.72f, 0.80f, 0.88f, 1};
    Color skyGround{0.36f, 0.36f, 0.36f, 1};
    Color sunColor{1.0f, 0.92f, 0.78f, 1};
    float sunAngularRadius = 1.6f;  // degrees

    std::vector<DrawBatch> opaque;
    std::vector<BlendedItem> blended;
    std::vector<DynamicBatch> dynamic;

    size_t instanceCount() const;
};

// Collects geometry for one camera. Renderers call the Add functions from Collect.
class FrameBuilder {
public:
    void Begin(const Camera& camera, RenderFrame& frame);
    void End();

    // Adds one mesh instance unless it lies outside the view frustum. `tint` multiplies the
    // material's colour; `glow` adds to its emission (lamps, screens).
    void AddMesh(const std::shared_ptr<const Mesh>& mesh, const Matrix4x4& model, const Material& material,
                 bool castShadows, const Color& tint = Color::White(), const Color& glow = Color::Black());
    // Appends triangles to the dynamic batch of this material; returns the vertex list.
    std::vector<DynamicVertex>& Dynamic(const Material& material);

    Vector3 cameraPosition() const { return m_cameraPos; }
    Vector3 cameraRight() const { return m_cameraRight; }
    Vector3 cameraUp() const { return m_cameraUp; }
    Vector3 cameraForward() const { return m_cameraForward; }
    // World units: a perspective camera's far plane is pulled in to this when nearer (0: off).
    float drawDistance = 0;
    // Quality preset's particle density, for emitters that ask.
    float particleDensity = 1;
    // Instances refused by frustum culling this frame.
    size_t culled = 0;

private:
    struct KeyHash {
        size_t operator()(const BatchKey& k) const;
    };
    RenderFrame* m_frame = nullptr;
    std::unordered_map<BatchKey, size_t, KeyHash> m_index;
    Vector4 m_planes[6];
    Vector3 m_cameraPos{0}, m_cameraRight{1, 0, 0}, m_cameraUp{0, 1, 0}, m_cameraForward{0, 0, 1};
    Matrix4x4 m_view{1};
};

}  // namespace sky
