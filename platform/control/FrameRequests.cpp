// step, run and time: advancing frames and reading or setting the clock.
#include "platform/control/BuiltinRequests.h"
#include "platform/control/RequestFields.h"
#include "platform/core/World.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace sky::control {

namespace {

// One request may not hold the process for more than a few hours of game time at 60 Hz.
constexpr int64_t kMaxFramesPerRequest = 1'000'000;
// A frame step beyond this is no longer a frame (and is capped by maximumDeltaTime anyway).
constexpr double kMaxDt = 1.0;
constexpr double kMinDt = 1e-6;

// Accumulated clock values to the microsecond: 60 frames of 1/60 s read 1.0, not 1.0000000521.
json Seconds(double s) { return std::round(s * 1e6) / 1e6; }

// A float as its shortest decimal form, so 1/60 reads 0.016666668 rather than its double.
json Float(float f) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
    if (ec != std::errc()) return static_cast<double>(f);
    *end = '\0';
    return std::strtod(buf, nullptr);
}

float RequestDt(const ControlConsole& console, const json& request) {
    auto dt = OptionalNumber(request, "dt", kMinDt, kMaxDt);
    return dt ? static_cast<float>(*dt) : console.defaultDt();
}

void RunFrames(ControlConsole& console, World& world, int64_t frames, float dt, json& answer) {
    for (int64_t i = 0; i < frames && !world.application.quitRequested; ++i) console.RunFrame(dt);
    answer["frame"] = world.time.frameCount;
    answer["time"] = Seconds(world.time.time);
    if (world.application.quitRequested) answer["quit"] = true;
}

}  // namespace

void AddFrameRequests(ControlConsole& console) {
    console.AddHandler("step", [&console](World& world, const json& request, json& answer) {
        AllowOnly(request, {"frames", "dt"});
        int64_t frames = RequireInt(request, "frames", 0, kMaxFramesPerRequest);
        float dt = RequestDt(console, request);
        RunFrames(console, world, frames, dt, answer);
    });

    console.AddHandler("run", [&console](World& world, const json& request, json& answer) {
        AllowOnly(request, {"seconds", "dt"});
        double seconds = RequireNumber(request, "seconds", 0, 1e9);
        float dt = RequestDt(console, request);
        // Whole frames covering the span; the small slack keeps 2.5 s at 1/60 from becoming 151.
        double exact = seconds / dt;
        auto frames = static_cast<int64_t>(std::ceil(exact - 1e-4));
        if (frames < 0) frames = 0;
        if (frames > kMaxFramesPerRequest) {
            throw ControlError("field 'seconds' asks for " + std::to_string(frames) + " frames; at most " +
                               std::to_string(kMaxFramesPerRequest) + " per request");
        }
        RunFrames(console, world, frames, dt, answer);
    });

    console.AddHandler("time", [](World& world, const json& request, json& answer) {
        AllowOnly(request, {"timeScale"});
        if (auto scale = OptionalNumber(request, "timeScale", 0, 100)) world.time.timeScale = static_cast<float>(*scale);
        const Time& t = world.time;
        answer["time"] = Seconds(t.time);
        answer["unscaledTime"] = Seconds(t.unscaledTime);
        answer["realtimeSinceStartup"] = Seconds(t.realtimeSinceStartup());
        answer["deltaTime"] = Float(t.deltaTime);
        answer["unscaledDeltaTime"] = Float(t.unscaledDeltaTime);
        answer["smoothDeltaTime"] = Float(t.smoothDeltaTime);
        answer["fixedDeltaTime"] = Float(t.fixedDeltaTime);
        answer["maximumDeltaTime"] = Float(t.maximumDeltaTime);
        answer["timeScale"] = Float(t.timeScale);
        answer["frameCount"] = t.frameCount;
        answer["held"] = t.held;
    });
}

}  // namespace sky::control
