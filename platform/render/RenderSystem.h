#pragma once
// The render system of a World: keeps the registered cameras, lights, settings and renderers,
// builds one RenderFrame per camera in depth order and hands it to the backend; then draws
// the overlays (the UI). Headless it keeps the null renderer, and components keep all their
// state without drawing. Created on first use by world.System<RenderSystem>().
#include "platform/core/World.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/RenderFrame.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace sky {

class Camera;
class Light;
class RenderSettings;
class Renderer;

// Drawn after the 3D pass of every frame, in the order added (the UI adds one).
class RenderOverlay {
public:
    virtual ~RenderOverlay() = default;
    virtual void DrawOverlay(RenderBackend& backend, int width, int height) = 0;
    // Before the backend is replaced: release anything made on the old one (GPU objects).
    virtual void ReleaseBackendResources() {}
};

class RenderSystem final : public Subsystem {
public:
    explicit RenderSystem(World& world);
    ~RenderSystem() override;

    // nullptr installs the null renderer. Overlays release their resources first.
    void SetBackend(std::unique_ptr<RenderBackend> backend);
    RenderBackend& backend() { return *m_backend; }

    // Stage 9 of the frame. A backend that draws on a GPU gets the frame at once. The null
    // renderer's only outputs are its counters (stats(), the UI's draw commands), so its
    // submission waits until one of them is read and then runs from the state the frame ended
    // in: a headless frame builds no draw lists that nothing reads.
    void Render() override;
    // Builds and submits every camera's frame and draws the overlays, now.
    void Submit();
    // Runs a submission that Render put off; nothing when there is none.
    void Flush();
    // Builds the frame of one camera without submitting it.
    void BuildFrame(const Camera& camera, RenderFrame& out);
    // Totals of the last frame's submission (made now if it was put off).
    const RenderStats& stats() {
        Flush();
        return m_stats;
    }

    void AddOverlay(RenderOverlay* overlay);
    void RemoveOverlay(RenderOverlay* overlay);

    // Screenshots asked for by the console or a key; the window host writes them.
    void RequestScreenshot(std::filesystem::path path) { m_screenshots.push_back(std::move(path)); }
    std::vector<std::filesystem::path> TakeScreenshotRequests() { return std::exchange(m_screenshots, {}); }

    // Registration by the components themselves (OnEnable/OnDisable).
    void Add(Renderer& r);
    void Remove(Renderer& r);
    void Add(Camera& c);
    void Remove(Camera& c);
    void Add(Light& l);
    void Remove(Light& l);
    void Add(RenderSettings& s);
    void Remove(RenderSettings& s);

    const std::vector<Camera*>& cameras() const { return m_cameras; }
    const std::vector<Renderer*>& renderers() const { return m_renderers; }
    Light* light() const { return m_lights.empty() ? nullptr : m_lights.front(); }
    RenderSettings* settings() const { return m_settings.empty() ? nullptr : m_settings.front(); }

    void OnComponentDestroyed(Component& component) override;

private:
    World& m_world;
    std::unique_ptr<RenderBackend> m_backend;
    std::vector<Renderer*> m_renderers;
    std::vector<Camera*> m_cameras;
    std::vector<Light*> m_lights;
    std::vector<RenderSettings*> m_settings;
    std::vector<RenderOverlay*> m_overlays;
    std::vector<std::filesystem::path> m_screenshots;
    FrameBuilder m_builder;
    RenderFrame m_frame;
    RenderStats m_stats;
    bool m_submissionPending = false;
};

}  // namespace sky
