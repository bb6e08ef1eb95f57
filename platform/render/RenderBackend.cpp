/*
 * Provides a backend that draws nothing and only counts. Draw walks the opaque batches, the
 * blended items and the dynamic batches, and adds to the caller's RenderStats without resetting
 * it, so several cameras can sum into one total.
 */
#include "platform/render/RenderBackend.h"

namespace sky {

namespace {

// Counts what the OpenGL renderer would issue for the same frame, so headless benchmarks
// report the same draw-call figures as the window.
class NullRenderBackend final : public RenderBackend {
public:
    bool gpu() const override { return false; }
    void BeginFrame(int, int, const Color&) override {}
    void Draw(const RenderFrame& f, RenderStats& stats) override {
        for (const auto& b : f.opaque) {
            int tris = static_cast<int>(b.mesh->triangleCount() * b.instances.size());
            stats.drawCalls += 1;
            // The shadow pass draws the batch a second time, but its triangles are not added
            // again: 10 instances of a 12-triangle mesh count as 120 either way.
            if (f.shadows && b.key.castShadows) stats.drawCalls += 1;
            stats.triangles += tris;
            stats.instances += static_cast<int>(b.instances.size());
            stats.batches += 1;
        }
        const BlendedItem* prev = nullptr;
        for (const auto& item : f.blended) {
            // Only neighbours with equal keys share a call, because the depth order is fixed: keys
            // A, A, B, A cost three.
            if (!prev || !(prev->key == item.key)) stats.drawCalls += 1;
            stats.triangles += static_cast<int>(item.mesh->triangleCount());
            stats.instances += 1;
            prev = &item;
        }
        for (const auto& d : f.dynamic) {
            stats.drawCalls += 1;
            stats.triangles += static_cast<int>(d.vertices.size() / 3);
        }
    }
    uintptr_t TextureHandle(const std::shared_ptr<Texture>& texture) override {
        return texture ? static_cast<uintptr_t>(texture->id()) : 0;
    }
};

}  // namespace

std::unique_ptr<RenderBackend> CreateNullRenderBackend() { return std::make_unique<NullRenderBackend>(); }

}  // namespace sky
