// The OpenGL backend's own CPU time per frame at 1280x720 with the gameplay city in view:
// building the frame from every renderer and submitting it (sky, shadow pass, instanced
// batches, lines and particles). The GPU's work (llvmpipe's rasterising under Xvfb) is waited
// for outside the timed region. Mesa's software rasteriser still shades vertices on the calling
// thread; GALLIUM_NOOP=1 drops that work and leaves the backend's own CPU time. Needs a display:
//   GALLIUM_NOOP=1 xvfb-run -a -s "-screen 0 1280x720x24" ./build/bench/bench_render_gl
#include "app/Modules.h"
#include "platform/animation/AnimationClip.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicMaterial.h"
#include "platform/reflect/Registry.h"
#include "platform/render/Camera.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderModule.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "platform/render/detail/GlRenderBackend.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <memory>

namespace {

using namespace sky;

constexpr int kWidth = 1280, kHeight = 720;

struct GlWindow {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    GlWindow() {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        window = SDL_CreateWindow("bench", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window) context = SDL_GL_CreateContext(window);
        if (context) SDL_GL_MakeCurrent(window, context);
    }
    ~GlWindow() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
    explicit operator bool() const { return context != nullptr; }
};

void RenderSubmit(benchmark::State& state, int quality) {
    GlWindow gl;
    if (!gl) {
        state.SkipWithError("no OpenGL 3.3 context (run under xvfb-run)");
        return;
    }
    app::RegisterModules(Registry::Get());
    World world{[] { WorldOptions o; o.contentRoot = SKYLINE_CONTENT_DIR; return o; }()};
    InstallRenderAssetLoaders(world);
    InstallPhysicsAssetLoaders(world.assets());
    EnsureAnimationAssets(world);
    EnsureAudioAssets(world);
    world.System<Screen>().SetSize(kWidth, kHeight);
    world.System<QualitySettings>().SetQualityLevel(quality);
    if (!world.scenes().LoadSceneNow("GamePlay")) {
        state.SkipWithError("GamePlay does not load");
        return;
    }
    world.Run(2);  // the controller rig and its camera come in
    std::string error;
    auto backend = detail::CreateGlRenderBackend(error);
    if (!backend) {
        state.SkipWithError(error.c_str());
        return;
    }
    RenderSystem& render = world.System<RenderSystem>();
    Camera* camera = Camera::Main(world);
    if (!camera) {
        state.SkipWithError("no main camera");
        return;
    }
    RenderFrame frame;
    RenderStats stats;
    for (auto _ : state) {
        stats = {};
        render.BuildFrame(*camera, frame);
        backend->BeginFrame(kWidth, kHeight, camera->backgroundColor);
        backend->Draw(frame, stats);
        backend->EndScene();
        state.PauseTiming();
        glFinish();
        state.ResumeTiming();
    }
    state.counters["draws"] = stats.drawCalls;
    state.counters["instances"] = stats.instances;
    state.counters["triangles"] = stats.triangles;
}

void BM_RenderSubmitHigh(benchmark::State& state) { RenderSubmit(state, 1); }
void BM_RenderSubmitLow(benchmark::State& state) { RenderSubmit(state, 0); }
BENCHMARK(BM_RenderSubmitHigh)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RenderSubmitLow)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
