/*
 * Draws RenderFrames with OpenGL and keeps the GPU copies of meshes and textures they use. A frame
 * runs BeginFrame, then Draw, then EndScene, after which the window framebuffer is bound for flat
 * drawing on top. Draw goes through shadow map, sky, opaque batches, blended meshes and dynamic
 * triangles in that order, since later passes rely on the depth and colour left by earlier ones.
 * Meshes and textures are uploaded at first use and cached by id; weak pointers tell PurgeExpired
 * which copies can go. The GL context must be current for all of this, including construction and
 * destruction.
 */
#include "platform/render/detail/GlRenderBackend.h"

#include "platform/render/GlProgram.h"
#include "platform/render/Shaders.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <unordered_map>

namespace sky::detail {

namespace {

// Plain GL names without a destructor, so the struct can be copied into the cache; the objects are
// freed through DeleteMesh. The weak owner shows when the mesh is gone without keeping it alive.
struct GpuMesh {
    std::weak_ptr<const Mesh> owner;
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei count = 0;
};

struct GpuTexture {
    std::weak_ptr<Texture> owner;
    GLuint name = 0;
};

class GlRenderBackend final : public RenderBackend {
public:
    bool Init(std::string& error) {
        // A failure part way leaves the remaining program names at 0, which glDeleteProgram
        // ignores, so the destructor can clean up a half-built backend.
        for (auto [program, name] : {std::pair{&m_lit, "lit"}, {&m_dyn, "dynamic"}, {&m_depth, "depth"}, {&m_sky, "sky"}}) {
            ShaderProgramSource src = GetShaderProgram(name);
            *program = gl::BuildProgram(src.vertex.c_str(), src.fragment.c_str(), error);
            if (!*program) {
                error = std::string(name) + " shader: " + error;
                return false;
            }
        }
        // The sky triangle has no vertex attributes, but a core profile refuses to draw without a
        // vertex array bound, so it gets an empty one.
        glGenVertexArrays(1, &m_skyVao);
        glGenBuffers(1, &m_instanceVbo);
        glGenVertexArrays(1, &m_dynVao);
        glGenBuffers(1, &m_dynVbo);
        glBindVertexArray(m_dynVao);
        // glVertexAttribPointer records the buffer bound at that moment, so m_dynVbo has to be
        // bound before the attributes are described. Draw later refills the same buffer and the
        // layout stays valid.
        glBindBuffer(GL_ARRAY_BUFFER, m_dynVbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(DynamicVertex), reinterpret_cast<void*>(offsetof(DynamicVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(DynamicVertex), reinterpret_cast<void*>(offsetof(DynamicVertex, color)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(DynamicVertex), reinterpret_cast<void*>(offsetof(DynamicVertex, uv)));
        glBindVertexArray(0);
        m_white = Texture::Solid(Color::White());
        return true;
    }

    ~GlRenderBackend() override {
        for (auto& [id, m] : m_meshes) DeleteMesh(m);
        for (auto& [id, t] : m_textures) glDeleteTextures(1, &t.name);
        glDeleteProgram(m_lit);
        glDeleteProgram(m_dyn);
        glDeleteProgram(m_depth);
        glDeleteProgram(m_sky);
        glDeleteVertexArrays(1, &m_skyVao);
        glDeleteBuffers(1, &m_instanceVbo);
        glDeleteBuffers(1, &m_dynVbo);
        glDeleteVertexArrays(1, &m_dynVao);
        ReleaseShadowMap();
        ReleaseTarget();
    }

    bool gpu() const override { return true; }

    void BeginFrame(int width, int height, const Color& clear) override {
        m_width = width;
        m_height = height;
        m_sceneTargetUsed = false;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width, height);
        // glClear obeys the scissor rectangle, so a scissor left on would leave part of the window
        // uncleared.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(clear.r, clear.g, clear.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // The search for dead GPU copies walks both caches, so it is done on one frame in 300
        // rather than on each.
        if (++m_frameCounter % 300 == 0) PurgeExpired();
    }

    void Draw(const RenderFrame& f, RenderStats& stats) override {
        Matrix4x4 viewProj = f.projection * f.view;
        Matrix4x4 lightViewProj(1);
        // Without a light or opaque meshes there is nothing to cast, so the shadow pass is skipped
        // and the matrix stays the identity.
        bool shadows = f.shadows && f.hasLight && !f.opaque.empty();
        if (shadows) {
            lightViewProj = LightMatrix(f);
            DrawShadowPass(f, lightViewProj, stats);
        }

        // Has to follow the shadow pass, which leaves its own framebuffer and viewport bound.
        BindSceneTarget(f);
        if (f.sky) DrawSky(f, viewProj);
        // DrawSky switches depth testing and culling off, so the state for solid geometry is set
        // afresh here whether or not there was a sky.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CCW);
        glDisable(GL_BLEND);

        glUseProgram(m_lit);
        SetCommon(m_lit, f, viewProj);
        glUniformMatrix4fv(glGetUniformLocation(m_lit, "uLightViewProj"), 1, GL_FALSE, glm::value_ptr(lightViewProj));
        // 0 means no shadows, 1 hard and 2 soft.
        glUniform1i(glGetUniformLocation(m_lit, "uShadows"), shadows ? (f.softShadows ? 2 : 1) : 0);
        glUniform3f(glGetUniformLocation(m_lit, "uSkyColor"), f.skyZenith.r, f.skyZenith.g, f.skyZenith.b);
        glUniform3f(glGetUniformLocation(m_lit, "uGroundColor"), f.skyGround.r, f.skyGround.g, f.skyGround.b);
        // The size of one shadow map texel in texture coordinates, 1/2048 for a 2048 map. It uses
        // m_shadowSize, the clamped size actually allocated, not the one the frame asked for.
        glUniform1f(glGetUniformLocation(m_lit, "uShadowTexel"), 1.0f / static_cast<float>(std::max(1, m_shadowSize)));
        glUniform3f(glGetUniformLocation(m_lit, "uLightDir"), f.lightDirection.x, f.lightDirection.y, f.lightDirection.z);
        Color lc = f.hasLight ? f.lightColor : Color::Black();
        glUniform3f(glGetUniformLocation(m_lit, "uLightColor"), lc.r, lc.g, lc.b);
        glUniform3f(glGetUniformLocation(m_lit, "uAmbient"), f.ambient.r, f.ambient.g, f.ambient.b);
        glUniform1i(glGetUniformLocation(m_lit, "uTex"), 0);
        glUniform1i(glGetUniformLocation(m_lit, "uShadowMap"), 1);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, shadows ? m_shadowTex : 0);
        // Unit 0 is made active again so that the texture binds below leave the shadow map on unit
        // 1 alone.
        glActiveTexture(GL_TEXTURE0);
        GLint litLoc = glGetUniformLocation(m_lit, "uLit");

        for (const auto& b : f.opaque) {
            glUniform1i(litLoc, b.key.lit ? 1 : 0);
            BindTexture(b.texture);
            DrawInstances(*b.mesh, b.mesh, b.instances.data(), b.instances.size(), stats);
            stats.batches += 1;
        }

        // Blended meshes, far to near; consecutive items of one kind share a draw.
        glEnable(GL_BLEND);
        // Depth testing stays on, so solid geometry still hides blended items, but they write no
        // depth and so can't cut out one another.
        glDepthMask(GL_FALSE);
        std::vector<InstanceData> run;
        for (size_t i = 0; i < f.blended.size();) {
            const BlendedItem& first = f.blended[i];
            run.clear();
            size_t j = i;
            // Only neighbours are merged, because regrouping the whole list would break its depth
            // order: keys A A B A give three draws, not two. The run is drawn with the first
            // item's mesh and texture, so equal keys must mean the same mesh and texture.
            for (; j < f.blended.size() && f.blended[j].key == first.key; ++j) run.push_back(f.blended[j].instance);
            SetBlend(first.key.mode);
            glUniform1i(litLoc, first.key.lit ? 1 : 0);
            BindTexture(first.texture);
            DrawInstances(*first.mesh, first.mesh, run.data(), run.size(), stats);
            i = j;
        }

        // Lines and particles: both faces, no depth writes.
        glDisable(GL_CULL_FACE);
        glUseProgram(m_dyn);
        SetCommon(m_dyn, f, viewProj);
        glUniform1i(glGetUniformLocation(m_dyn, "uTex"), 0);
        // Bound once for the whole loop: BindTexture may upload a texture but changes no vertex
        // array or array buffer.
        glBindVertexArray(m_dynVao);
        glBindBuffer(GL_ARRAY_BUFFER, m_dynVbo);
        for (const auto& d : f.dynamic) {
            if (d.vertices.empty()) continue;
            SetBlend(d.mode);
            BindTexture(d.texture);
            // Replaces the whole store for each batch, so the driver can hand out fresh memory
            // instead of waiting for the previous draw to finish reading.
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.vertices.size() * sizeof(DynamicVertex)), d.vertices.data(), GL_STREAM_DRAW);
            glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(d.vertices.size()));
            stats.drawCalls += 1;
            stats.triangles += static_cast<int>(d.vertices.size() / 3);
        }
        glBindVertexArray(0);
        // Depth writes must be on again before the next BeginFrame, because glClear leaves the
        // depth buffer untouched while the mask is off.
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }

    void EndScene() override {
        // Stretches the small target over the whole window, for instance 640x360 to 1280x720. Only
        // colour is copied; linear filtering is not allowed for depth. Binding GL_FRAMEBUFFER
        // afterwards resets both the read and the draw side, so a later glReadPixels sees the
        // window.
        if (m_sceneTargetUsed) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, m_targetFbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glBlitFramebuffer(0, 0, m_targetW, m_targetH, 0, 0, m_width, m_height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
        glViewport(0, 0, m_width, m_height);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
    }

    uintptr_t TextureHandle(const std::shared_ptr<Texture>& texture) override {
        // A missing texture becomes the 1x1 white one, so untextured items need no separate path.
        return texture ? Upload(texture) : Upload(m_white);
    }

private:
    void SetBlend(RenderMode mode) {
        if (mode == RenderMode::Additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }

    // glUniform calls write to the program in use, so the caller must have called glUseProgram(p)
    // first. A uniform the program lacks has location -1, and GL ignores the write.
    void SetCommon(GLuint p, const RenderFrame& f, const Matrix4x4& viewProj) {
        glUniformMatrix4fv(glGetUniformLocation(p, "uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniform3f(glGetUniformLocation(p, "uCameraPos"), f.cameraPosition.x, f.cameraPosition.y, f.cameraPosition.z);
        glUniform1i(glGetUniformLocation(p, "uFogMode"), f.fogMode);
        glUniform3f(glGetUniformLocation(p, "uFogColor"), f.fogColor.r, f.fogColor.g, f.fogColor.b);
        glUniform3f(glGetUniformLocation(p, "uFogParams"), f.fogDensity, f.fogStart, f.fogEnd);
    }

    void BindTexture(const std::shared_ptr<Texture>& t) {
        // Choosing unit 0 first matters on a cache miss too, since the upload binds the new
        // texture to whichever unit is active.
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(TextureHandle(t)));
    }

    // The sky behind everything: drawn first without depth, so geometry simply covers it.
    void DrawSky(const RenderFrame& f, const Matrix4x4& viewProj) {
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glUseProgram(m_sky);
        Matrix4x4 inv = glm::inverse(viewProj);
        glUniformMatrix4fv(glGetUniformLocation(m_sky, "uInvViewProj"), 1, GL_FALSE, glm::value_ptr(inv));
        glUniform3f(glGetUniformLocation(m_sky, "uZenith"), f.skyZenith.r, f.skyZenith.g, f.skyZenith.b);
        glUniform3f(glGetUniformLocation(m_sky, "uHorizon"), f.skyHorizon.r, f.skyHorizon.g, f.skyHorizon.b);
        glUniform3f(glGetUniformLocation(m_sky, "uGround"), f.skyGround.r, f.skyGround.g, f.skyGround.b);
        // lightDirection is the way the light travels, so the sun stands in the opposite
        // direction.
        Vector3 sun = -Vec::Normalized(f.lightDirection);
        glUniform3f(glGetUniformLocation(m_sky, "uSunDir"), sun.x, sun.y, sun.z);
        Color sc = f.hasLight ? f.sunColor : Color::Black();
        glUniform3f(glGetUniformLocation(m_sky, "uSunColor"), sc.r, sc.g, sc.b);
        // The shader gets the cosine of the angular radius, not the angle: 0.5 degrees becomes
        // about 0.99996, and a larger sun gives a smaller value.
        glUniform1f(glGetUniformLocation(m_sky, "uSunSize"), std::cos(glm::radians(f.sunAngularRadius)));
        glBindVertexArray(m_skyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
        glDepthMask(GL_TRUE);
    }

    // The shadow camera: an orthographic box along the light around what the camera sees.
    Matrix4x4 LightMatrix(const RenderFrame& f) {
        // The third column of the inverse view is the camera's forward axis, as views here are
        // left-handed. The box is centred r ahead of the camera and 2r wide. With shadowDistance
        // 50, r is 25, the light's eye sits 75 back from the centre, and the depth range runs from
        // 0.1 to 150.
        Matrix4x4 camWorld = glm::inverse(f.view);
        Vector3 forward = Vec::Normalized(Vector3(camWorld[2]));
        float r = std::max(5.0f, f.shadowDistance * 0.5f);
        Vector3 centre = f.cameraPosition + forward * r;
        // Snap to texels so shadows do not shimmer as the camera moves.
        float texel = 2 * r / static_cast<float>(std::max(256, f.shadowResolution));
        centre = glm::floor(centre / texel) * texel;
        Vector3 dir = Vec::Normalized(f.lightDirection);
        // lookAt breaks down when the up vector is parallel to the view direction, so a nearly
        // vertical light uses z as up instead.
        Vector3 up = std::fabs(dir.y) > 0.99f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
        Matrix4x4 view = glm::lookAtLH(centre - dir * (r * 3), centre, up);
        // The NO variant maps depth to -1..1, the clip range OpenGL uses by default.
        return glm::orthoLH_NO(-r, r, -r, r, 0.1f, r * 6) * view;
    }

    // Fills the depth texture that the lit pass then compares against. Its draw calls stay in the
    // statistics, while triangles and instances are put back to what they were.
    void DrawShadowPass(const RenderFrame& f, const Matrix4x4& lightViewProj, RenderStats& stats) {
        EnsureShadowMap(f.shadowResolution);
        glBindFramebuffer(GL_FRAMEBUFFER, m_shadowFbo);
        glViewport(0, 0, m_shadowSize, m_shadowSize);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        // Front faces culled: back faces cast the shadow, which hides most acne on lit sides.
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
        glUseProgram(m_depth);
        glUniformMatrix4fv(glGetUniformLocation(m_depth, "uLightViewProj"), 1, GL_FALSE, glm::value_ptr(lightViewProj));
        for (const auto& b : f.opaque) {
            if (!b.key.castShadows) continue;
            int tris = stats.triangles;
            DrawInstances(*b.mesh, b.mesh, b.instances.data(), b.instances.size(), stats);
            stats.triangles = tris;  // shadow triangles are not part of the picture's count
            stats.instances -= static_cast<int>(b.instances.size());
        }
        // Culling returns to back faces, so the changed setting does not outlast this pass.
        glCullFace(GL_BACK);
    }

    void EnsureShadowMap(int size) {
        // Clamped before the comparison, so a frame that keeps asking for 8192 reuses the 4096 map
        // instead of rebuilding it each time.
        size = std::clamp(size, 256, 4096);
        if (m_shadowFbo && size == m_shadowSize) return;
        ReleaseShadowMap();
        m_shadowSize = size;
        glGenTextures(1, &m_shadowTex);
        glBindTexture(GL_TEXTURE_2D, m_shadowTex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // With compare mode on, a shadow sampler returns the result of the depth test rather than
        // the depth. Together with linear filtering, GL can blend the results of neighbouring
        // texels.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &m_shadowFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, m_shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m_shadowTex, 0);
        // The framebuffer has no colour attachment, so drawing and reading colour are switched
        // off; OpenGL 3.3 would otherwise treat it as incomplete.
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    void ReleaseShadowMap() {
        if (m_shadowFbo) glDeleteFramebuffers(1, &m_shadowFbo);
        if (m_shadowTex) glDeleteTextures(1, &m_shadowTex);
        // Zeroed names make a second release harmless and tell EnsureShadowMap to build anew.
        m_shadowFbo = m_shadowTex = 0;
    }

    // At a render scale below 1 the 3D pass draws into a smaller target that EndScene
    // stretches over the window.
    void BindSceneTarget(const RenderFrame& f) {
        // From 0.999 up the scene goes straight to the window, which saves the extra target and
        // the blit.
        float scale = std::clamp(f.renderScale, 0.25f, 1.0f);
        Vector4 vp = f.viewport;
        if (scale >= 0.999f) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(static_cast<GLint>(vp.x), static_cast<GLint>(vp.y), static_cast<GLsizei>(vp.z), static_cast<GLsizei>(vp.w));
            // BeginFrame has already cleared the full window, so a separate clear is needed just
            // for a camera that covers part of it.
            if (vp.x > 0 || vp.y > 0 || vp.z < m_width || vp.w < m_height) ClearViewport(f, vp);
            return;
        }
        // The target is rebuilt when its size changes, through the render scale or the window.
        // 1280x720 at 0.5 gives 640x360; the max keeps a tiny window from asking for zero-sized
        // storage.
        int w = std::max(1, static_cast<int>(m_width * scale)), h = std::max(1, static_cast<int>(m_height * scale));
        if (!m_targetFbo || w != m_targetW || h != m_targetH) {
            ReleaseTarget();
            m_targetW = w;
            m_targetH = h;
            glGenFramebuffers(1, &m_targetFbo);
            glGenRenderbuffers(1, &m_targetColor);
            glGenRenderbuffers(1, &m_targetDepth);
            glBindRenderbuffer(GL_RENDERBUFFER, m_targetColor);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
            glBindRenderbuffer(GL_RENDERBUFFER, m_targetDepth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
            glBindFramebuffer(GL_FRAMEBUFFER, m_targetFbo);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_targetColor);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_targetDepth);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, m_targetFbo);
        // Cleared at its first use in a frame, so a further Draw before EndScene adds to the
        // picture instead of wiping it.
        if (!m_sceneTargetUsed) {
            glViewport(0, 0, w, h);
            glClearColor(f.clearColor.r, f.clearColor.g, f.clearColor.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        m_sceneTargetUsed = true;
        // The viewport shrinks with the target: (640, 0, 640, 720) at 0.5 becomes (320, 0, 320,
        // 360).
        Vector4 s = vp * scale;
        glViewport(static_cast<GLint>(s.x), static_cast<GLint>(s.y), std::max(1, static_cast<GLsizei>(s.z)), std::max(1, static_cast<GLsizei>(s.w)));
    }

    void ClearViewport(const RenderFrame& f, const Vector4& vp) {
        // glClear ignores the viewport, so the scissor rectangle is what confines it. The test is
        // switched off afterwards, or later drawing would be cut to the same rectangle.
        glEnable(GL_SCISSOR_TEST);
        glScissor(static_cast<GLint>(vp.x), static_cast<GLint>(vp.y), static_cast<GLsizei>(vp.z), static_cast<GLsizei>(vp.w));
        glClearColor(f.clearColor.r, f.clearColor.g, f.clearColor.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }

    void ReleaseTarget() {
        if (m_targetFbo) glDeleteFramebuffers(1, &m_targetFbo);
        if (m_targetColor) glDeleteRenderbuffers(1, &m_targetColor);
        if (m_targetDepth) glDeleteRenderbuffers(1, &m_targetDepth);
        m_targetFbo = m_targetColor = m_targetDepth = 0;
    }

    void DrawInstances(const Mesh& mesh, const std::shared_ptr<const Mesh>& owner, const InstanceData* data, size_t count,
                       RenderStats& stats) {
        // Returning before Upload also means that an empty batch does not put its mesh on the GPU.
        if (count == 0) return;
        GpuMesh& g = Upload(mesh, owner);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m_instanceVbo);
        // One buffer serves the instances of all meshes. Each draw overwrites it, and the vertex
        // arrays refer to it by name, so they pick up the new contents without being described
        // again.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(InstanceData)), data, GL_STREAM_DRAW);
        glDrawElementsInstanced(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
        glBindVertexArray(0);
        stats.drawCalls += 1;
        // A mesh of 12 triangles drawn 100 times counts as 1200 triangles but one draw call.
        stats.triangles += static_cast<int>(mesh.triangleCount() * count);
        stats.instances += static_cast<int>(count);
    }

    GpuMesh& Upload(const Mesh& mesh, const std::shared_ptr<const Mesh>& owner) {
        auto it = m_meshes.find(mesh.id());
        // A cached mesh is returned as it was uploaded, so vertices changed under the same id
        // would not reach the GPU.
        if (it != m_meshes.end()) return it->second;
        GpuMesh g;
        g.owner = owner;
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ebo);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices().size() * sizeof(MeshVertex)), mesh.vertices().data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
        // The vertex array remembers its index buffer, so this binding must happen while g.vao is
        // bound and must not be undone before it is unbound.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices().size() * sizeof(uint32_t)), mesh.indices().data(), GL_STATIC_DRAW);
        // Per-instance attributes come from the one shared instance buffer.
        glBindBuffer(GL_ARRAY_BUFFER, m_instanceVbo);
        // A 4x4 matrix takes four attribute slots, one per column of 16 bytes: column 2 goes to
        // location 5 at offset 32. The divisor of 1 advances the attribute once per instance
        // instead of once per vertex.
        for (int col = 0; col < 4; ++col) {
            glEnableVertexAttribArray(3 + col);
            glVertexAttribPointer(3 + col, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                                  reinterpret_cast<void*>(offsetof(InstanceData, model) + sizeof(float) * 4 * col));
            glVertexAttribDivisor(3 + col, 1);
        }
        glEnableVertexAttribArray(7);
        glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData), reinterpret_cast<void*>(offsetof(InstanceData, color)));
        glVertexAttribDivisor(7, 1);
        glEnableVertexAttribArray(8);
        glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData), reinterpret_cast<void*>(offsetof(InstanceData, emission)));
        glVertexAttribDivisor(8, 1);
        glBindVertexArray(0);
        g.count = static_cast<GLsizei>(mesh.indices().size());
        // The reference stays valid while other meshes are added, because unordered_map does not
        // move its elements; erasing the entry ends it.
        return m_meshes.emplace(mesh.id(), g).first->second;
    }

    GLuint Upload(const std::shared_ptr<Texture>& t) {
        auto it = m_textures.find(t->id());
        if (it != m_textures.end()) return it->second.name;
        GpuTexture g;
        g.owner = t;
        glGenTextures(1, &g.name);
        glBindTexture(GL_TEXTURE_2D, g.name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Calling pixels() here is what runs the generator of a texture whose pixels are made on
        // demand.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width(), t->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, t->pixels().data());
        // The minifying filter below reads mipmaps, and without them the texture would be
        // incomplete.
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        m_textures.emplace(t->id(), g);
        return g.name;
    }

    void DeleteMesh(GpuMesh& m) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ebo);
    }

    // GPU copies of meshes and textures that nothing holds any more.
    void PurgeExpired() {
        // erase returns the next iterator, so the loop steps forward itself only when it keeps an
        // entry.
        for (auto it = m_meshes.begin(); it != m_meshes.end();)
            if (it->second.owner.expired()) { DeleteMesh(it->second); it = m_meshes.erase(it); } else ++it;
        for (auto it = m_textures.begin(); it != m_textures.end();)
            if (it->second.owner.expired()) { glDeleteTextures(1, &it->second.name); it = m_textures.erase(it); } else ++it;
    }

    GLuint m_lit = 0, m_dyn = 0, m_depth = 0, m_sky = 0, m_skyVao = 0;
    // m_instanceVbo is recorded in the vertex array of each uploaded mesh, so it has to keep the
    // same name for as long as those meshes are cached.
    GLuint m_instanceVbo = 0, m_dynVao = 0, m_dynVbo = 0;
    GLuint m_shadowFbo = 0, m_shadowTex = 0;
    int m_shadowSize = 0;
    GLuint m_targetFbo = 0, m_targetColor = 0, m_targetDepth = 0;
    int m_targetW = 0, m_targetH = 0;
    bool m_sceneTargetUsed = false;
    int m_width = 1, m_height = 1;
    uint64_t m_frameCounter = 0;
    // Held by a strong pointer, so its GPU copy does not expire in PurgeExpired.
    std::shared_ptr<Texture> m_white;
    std::unordered_map<uint64_t, GpuMesh> m_meshes;
    std::unordered_map<uint64_t, GpuTexture> m_textures;
};

}  // namespace

std::unique_ptr<RenderBackend> CreateGlRenderBackend(std::string& error) {
    auto b = std::make_unique<GlRenderBackend>();
    // On failure the backend is destroyed on return, releasing what Init had created, and `error`
    // names the shader that did not build.
    if (!b->Init(error)) return nullptr;
    return b;
}

}  // namespace sky::detail
