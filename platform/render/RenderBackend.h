#pragma once
// Where built frames go: the OpenGL renderer of the window host, or the null renderer of
// headless runs and benchmarks, which draws nothing and counts what a GPU would be asked.
#include "platform/render/RenderFrame.h"
#include "platform/render/Texture.h"

#include <cstdint>
#include <memory>

namespace sky {

struct RenderStats {
    int drawCalls = 0;
    int triangles = 0;
    int instances = 0;
    int batches = 0;
    int culled = 0;
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    // False for the null renderer: nothing reaches a GPU.
    virtual bool gpu() const = 0;
    // Called once per displayed frame before any camera draws; width and height in pixels.
    virtual void BeginFrame(int width, int height, const Color& clear) = 0;
    virtual void Draw(const RenderFrame& frame, RenderStats& stats) = 0;
    // Finishes the 3D pass (resolves a scaled render target onto the screen).
    virtual void EndScene() {}
    // A handle UI drawing can use for the texture (the GL name in a window).
    virtual uintptr_t TextureHandle(const std::shared_ptr<Texture>& texture) = 0;
};

// The backend of headless runs.
std::unique_ptr<RenderBackend> CreateNullRenderBackend();

}  // namespace sky
