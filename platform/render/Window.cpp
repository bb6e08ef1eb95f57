/*
 * Opens an SDL window with an OpenGL context, installs the GL backend in the world's RenderSystem,
 * and turns SDL events into pointer events for the UI and input for the game. RunWindowed owns the
 * loop: events, pacing, one world frame, screenshots, swap. WindowHost offers the same steps to a
 * caller that sets its own rhythm. Both share Impl, whose Open must succeed before its other
 * methods are used, since they need the window and the backend. Screenshots are read from the back
 * buffer, so they have to be taken after drawing and before the swap.
 */
#include "platform/render/Window.h"

#include "platform/core/World.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "platform/render/detail/GlRenderBackend.h"
#include "platform/render/detail/InputForwarding.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace sky {

bool WritePng(const std::filesystem::path& path, int width, int height, const unsigned char* rgba) {
    if (width <= 0 || height <= 0 || !rgba) return false;
    std::error_code ec;
    // A failure to create the folder is left in ec and not reported here; the write below then
    // fails and returns false.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    return stbi_write_png(path.c_str(), width, height, 4, rgba, width * 4) != 0;
}

namespace {

void NoWindow(const char* what) {
    std::fprintf(stderr,
                 "skyline: cannot open the game window (%s).\n"
                 "No display or no OpenGL 3.3? Run `skyline --headless` to play without a window.\n",
                 what);
}

// Reads the finished picture (before the buffer swap) and writes it as a PNG.
bool Capture(const std::filesystem::path& path, int w, int h, World& world) {
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    // Rows are packed without padding, which matches the tightly sized vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // OpenGL rows run bottom to top; PNG rows top to bottom. The picture is opaque.
    std::vector<unsigned char> flipped(pixels.size());
    // With h = 720, output row 0 is copied from source row 719 and output row 719 from source row
    // 0.
    size_t row = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y) std::copy_n(&pixels[static_cast<size_t>(h - 1 - y) * row], row, &flipped[static_cast<size_t>(y) * row]);
    for (size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
    bool ok = WritePng(path, w, h, flipped.data());
    if (ok) world.console().Log("Screenshot written to " + path.string());
    else world.console().Error("Cannot write screenshot " + path.string());
    return ok;
}

// Cleans up after a partly failed Open as well: whatever was created is released, context before
// window, and SDL is shut down last.
struct SdlSession {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    ~SdlSession() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

}  // namespace

struct WindowHost::Impl {
    Impl(World& w, const WindowOptions& o) : world(w), options(o), render(w.System<RenderSystem>()), screen(w.System<Screen>()) {}
    ~Impl() {
        // GPU resources go while the context still exists.
        if (opened) render.SetBackend(nullptr);
    }

    World& world;
    WindowOptions options;
    RenderSystem& render;
    Screen& screen;
    // Destroyed after the body of ~Impl has run, which is what lets the backend delete its GL
    // objects while the context is still there.
    SdlSession sdl;
    bool opened = false;
    bool fullscreen = false;
    int shotCounter = 0;

    bool Open(std::string& error) {
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
            error = SDL_GetError();
            return false;
        }
        // These attributes take effect when the window and context are created, so they have to be
        // set before SDL_CreateWindow.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
        if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
        if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        fullscreen = options.fullscreen;
        sdl.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      std::max(1, options.width), std::max(1, options.height), flags);
        if (!sdl.window) {
            error = SDL_GetError();
            return false;
        }
        sdl.context = SDL_GL_CreateContext(sdl.window);
        // Creating the context also makes it current, which epoxy needs to ask for the version. It
        // reports 3.3 as 33.
        if (!sdl.context || epoxy_gl_version() < 33) {
            error = sdl.context ? "the driver offers no OpenGL 3.3 core profile" : SDL_GetError();
            return false;
        }
        SDL_GL_MakeCurrent(sdl.window, sdl.context);
        auto backend = detail::CreateGlRenderBackend(error);
        if (!backend) return false;
        render.SetBackend(std::move(backend));
        // Set once the backend is installed, so that the destructor does not touch the
        // RenderSystem after a failed Open.
        opened = true;
        DrawableSize();
        return true;
    }

    void DrawableSize() {
        int w = 1, h = 1;
        SDL_GL_GetDrawableSize(sdl.window, &w, &h);
        screen.SetSize(w, h);
    }

    // Mouse positions come in window points, top-left origin; screen space is drawable
    // pixels, bottom-left origin.
    Vector2 ToScreen(float x, float y) const {
        // Scales by drawable size over window size, then flips y. With a 1280x720 window and a
        // 2560x1440 drawable, a click at (100, 50) becomes (200, 1440 - 100) = (200, 1340). The
        // max keeps a zero-sized window from dividing by zero.
        int ww = 1, wh = 1;
        SDL_GetWindowSize(sdl.window, &ww, &wh);
        float sx = static_cast<float>(screen.width()) / std::max(1, ww), sy = static_cast<float>(screen.height()) / std::max(1, wh);
        return Vector2(x * sx, screen.height() - y * sy);
    }

    // False when the window was closed.
    bool PumpEvents() {
        SDL_Event e;
        // A quit event does not end the loop: the events queued behind it are still handled, and
        // the closing is reported at the end.
        bool closed = false;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
            case SDL_QUIT: closed = true; break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) DrawableSize();
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) world.SetApplicationFocus(true);
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) world.SetApplicationFocus(false);
                break;
            case SDL_KEYDOWN:
                // Auto-repeat is dropped, so a held F11 toggles once and the game sees a single
                // key press.
                if (e.key.repeat) break;
                if (e.key.keysym.sym == SDLK_F11 || (e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT))) {
                    fullscreen = !fullscreen;
                    SDL_SetWindowFullscreen(sdl.window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
                    DrawableSize();
                    break;
                }
                if (e.key.keysym.sym == SDLK_F12) {
                    render.RequestScreenshot(options.screenshotFolder / ("screenshot-" + std::to_string(++shotCounter) + ".png"));
                    break;
                }
                detail::ForwardInputEvent(world, e);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // Touch contacts also arrive as emulated mouse clicks; the finger events
                // below already carry them. A captured pointer belongs to the game alone.
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && !detail::PointerCaptured(world)) {
                    PointerEvent p{e.type == SDL_MOUSEBUTTONDOWN ? PointerEvent::Kind::Down : PointerEvent::Kind::Up, -1,
                                   ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y))};
                    // A press for which DispatchPointer returns true stops here, so the game does
                    // not also react to a click the UI took. A release goes on to the game either
                    // way; otherwise a button pressed in the game and released over the UI would
                    // stay held.
                    if (screen.DispatchPointer(p) && p.kind == PointerEvent::Kind::Down) break;
                }
                detail::ForwardInputEvent(world, e);
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID && !detail::PointerCaptured(world))
                    screen.DispatchPointer({PointerEvent::Kind::Move, -1,
                                            ToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y))});
                detail::ForwardInputEvent(world, e);
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION: {
                PointerEvent::Kind k = e.type == SDL_FINGERDOWN ? PointerEvent::Kind::Down
                                       : e.type == SDL_FINGERUP ? PointerEvent::Kind::Up
                                                                : PointerEvent::Kind::Move;
                // Finger positions are fractions of the window from its top-left corner, hence 1 -
                // y. Masking the id clears the sign bit, so a finger can't be mistaken for the
                // mouse, which uses -1. On a 1280x720 screen, (0.25, 0.25) becomes (320, 540).
                screen.DispatchPointer({k, static_cast<int>(e.tfinger.fingerId & 0x7fffffff),
                                        Vector2(e.tfinger.x * screen.width(), (1.0f - e.tfinger.y) * screen.height())});
                detail::ForwardInputEvent(world, e);
                break;
            }
            default: detail::ForwardInputEvent(world, e); break;
            }
        }
        return !closed;
    }

    void CaptureRequested() {
        for (const auto& path : render.TakeScreenshotRequests()) Capture(path, screen.width(), screen.height(), world);
    }
};

WindowHost::WindowHost(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
// Defaulted here rather than in the header because unique_ptr needs the complete Impl to delete
// it.
WindowHost::~WindowHost() = default;

std::unique_ptr<WindowHost> WindowHost::Open(World& world, const WindowOptions& options, std::string& error) {
    auto impl = std::make_unique<Impl>(world, options);
    if (!impl->Open(error)) return nullptr;
    // Frames come when the caller asks for them; waiting for the display would only slow it.
    SDL_GL_SetSwapInterval(0);
    // The constructor is private, so make_unique could not call it.
    return std::unique_ptr<WindowHost>(new WindowHost(std::move(impl)));
}

bool WindowHost::PumpEvents() { return m_impl->PumpEvents(); }

void WindowHost::Present() {
    // Must come before the swap, after which the contents of the back buffer are undefined.
    m_impl->CaptureRequested();
    SDL_GL_SwapWindow(m_impl->sdl.window);
}

void WindowHost::FlushScreenshots() {
    // The requests are taken before Render so that an idle call returns without drawing. Drawing
    // again is necessary because the previous swap left no dependable picture in the back buffer.
    auto paths = m_impl->render.TakeScreenshotRequests();
    if (paths.empty()) return;
    m_impl->render.Render();
    for (const auto& path : paths) Capture(path, m_impl->screen.width(), m_impl->screen.height(), m_impl->world);
    SDL_GL_SwapWindow(m_impl->sdl.window);
}

int RunWindowed(World& world, const WindowOptions& options) {
    WindowHost::Impl host(world, options);
    std::string error;
    if (!host.Open(error)) {
        NoWindow(error.c_str());
        return 2;
    }
    Screen& screen = host.screen;

    int sleepApplied = 0x7fffffff;
    // The wanted interval is 0 or 1, so this start value makes the first pass through the loop set
    // it.
    int vsyncApplied = -100;
    using Clock = std::chrono::steady_clock;
    auto start = Clock::now();
    auto last = start;
    bool autoShotDone = options.screenshotPath.empty();
    int exitCode = 0;

    while (true) {
        if (!host.PumpEvents()) break;

        Application& app = world.application;
        if (app.sleepTimeout != sleepApplied) {
            sleepApplied = app.sleepTimeout;
            if (sleepApplied == Application::NeverSleep) SDL_DisableScreenSaver();
            else SDL_EnableScreenSaver();
        }
        // With a target frame rate the host paces itself; otherwise the display does.
        int vsync = app.targetFrameRate > 0 ? 0 : 1;
        if (vsync != vsyncApplied) {
            vsyncApplied = vsync;
            SDL_GL_SetSwapInterval(vsync);
        }
        if (app.targetFrameRate > 0) {
            // At a target of 60 the next frame is due about 16.7 ms after the last one began. A
            // frame that is already late starts at once, and since `last` is then set to the
            // actual time, lost time is not caught up with shorter frames.
            auto frameTime = std::chrono::duration<double>(1.0 / app.targetFrameRate);
            auto due = last + std::chrono::duration_cast<Clock::duration>(frameTime);
            if (Clock::now() < due) std::this_thread::sleep_until(due);
        }
        auto now = Clock::now();
        // Measured after the sleep, so the frame time includes the waiting. The first one is close
        // to zero because `last` starts at `start`.
        float dt = std::chrono::duration<float>(now - last).count();
        last = now;

        world.Frame(dt);

        host.CaptureRequested();
        double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        // Both conditions must hold: with screenshotAt at 0 the picture still waits until
        // frameCount reaches 2. The result of the write becomes the exit status.
        if (!autoShotDone && elapsed >= options.screenshotAt && world.time.frameCount >= 2) {
            autoShotDone = true;
            exitCode = Capture(options.screenshotPath, screen.width(), screen.height(), world) ? 0 : 1;
            SDL_GL_SwapWindow(host.sdl.window);
            return exitCode;
        }
        SDL_GL_SwapWindow(host.sdl.window);
        // Checked after the swap, so the frame in which the game asked to quit is still shown.
        // Closing the window leaves the loop at the top with exitCode still 0.
        if (app.quitRequested) {
            exitCode = app.quitCode;
            break;
        }
    }
    return exitCode;
}

}  // namespace sky
