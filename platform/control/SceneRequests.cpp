// load and tree: scenes and the objects in them.
#include "platform/control/BuiltinRequests.h"
#include "platform/control/ObjectPath.h"
#include "platform/control/RequestFields.h"
#include "platform/core/World.h"
#include "platform/reflect/Registry.h"

#include <filesystem>
#include <system_error>

namespace sky::control {

namespace {

// Gives the mark to take before an action so that its own log lines can be told apart afterwards:
// one past the newest line, so 42 when the last sequence is 41. An empty console gives 0, which
// lets any later line through.
uint64_t NextLogSequence(const Console& console) {
    auto lines = console.Lines();
    return lines.empty() ? 0 : lines.back().sequence + 1;
}

// The error lines a failed load left on the console, read without taking them from "logs".
std::string ErrorsSince(Console& console, uint64_t sequence) {
    std::string text;
    for (const LogLine& line : console.Lines()) {
        // The mark itself passes the test, since it is the number the first new line is expected
        // to carry.
        if (line.sequence < sequence || line.level != LogLevel::Error) continue;
        if (!text.empty()) text += "; ";
        text += line.text;
    }
    return text;
}

}  // namespace

void AddSceneRequests(ControlConsole& console) {
    console.AddHandler("load", [](World& world, const json& request, json& answer) {
        AllowOnly(request, {"scene", "mode"});
        std::string name = RequireString(request, "scene");
        std::string modeName = OptionalString(request, "mode").value_or("single");
        LoadSceneMode mode;
        if (modeName == "single") mode = LoadSceneMode::Single;
        else if (modeName == "additive") mode = LoadSceneMode::Additive;
        else throw ControlError("field 'mode' must be \"single\" or \"additive\", not \"" + modeName + "\"");
        // The name becomes part of a path just below, so it is checked first; without dots or
        // slashes it cannot step out of the scenes folder.
        if (!SceneManager::IsValidSceneName(name))
            throw ControlError("'" + name + "' is not a scene name (letters, digits, space, '_' and '-' only)");
        std::filesystem::path file = world.assets().root() / "scenes" / (name + ".json");
        std::error_code ec;
        // With the error_code overload a file system error counts as "not a regular file" and
        // gives this answer instead of a filesystem_error.
        if (!std::filesystem::is_regular_file(file, ec)) throw ControlError("no scene '" + name + "' (" + file.string() + ")");

        // Loading now rather than over frames keeps "load" free of hidden time passing; a file
        // that fails to build leaves every loaded scene as it was.
        uint64_t before = NextLogSequence(world.console());
        Scene* scene = world.scenes().LoadSceneNow(name, mode);
        if (!scene) {
            // The console holds the reason for the failure, as the load itself returns only null.
            // The generic text covers a load that logged no error.
            std::string errors = ErrorsSince(world.console(), before);
            throw ControlError(errors.empty() ? "loading scene '" + name + "' failed" : errors);
        }
        answer["scene"] = scene->name();
        answer["frame"] = world.time.frameCount;
    });

    console.AddHandler("tree", [](World& world, const json& request, json& answer) {
        AllowOnly(request, {"scene"});
        // Stays null when the request names no scene, and then the loop below takes all loaded
        // scenes.
        const Scene* only = nullptr;
        if (auto name = OptionalString(request, "scene")) {
            only = FindLoadedScene(world, *name);
            if (!only) throw ControlError("no loaded scene '" + *name + "'");
        }
        // Created as an array so that a world without objects answers [] and not null.
        json objects = json::array();
        for (const auto& scene : world.scenes().scenes()) {
            if (only && scene.get() != only) continue;
            for (const auto& go : scene->objects()) {
                if (!go->IsAlive()) continue;
                json components = json::array();
                for (const auto& c : go->components()) {
                    // Every object has a Transform; listing it would only add noise.
                    if (!c->IsAlive() || dynamic_cast<const Transform*>(c.get())) continue;
                    // TypeName() falls back to the C++ type name when there is no registered type,
                    // so Type() is tested first and such a component shows as "?".
                    const char* type = c->Type() ? c->TypeName() : nullptr;
                    components.push_back(type ? type : "?");
                }
                // Inactive objects are listed too; the two flags tell an object switched off
                // itself from one switched off by a parent.
                objects.push_back({{"path", PathOf(*go)},
                                   {"scene", scene->name()},
                                   {"active", go->activeSelf()},
                                   {"activeInHierarchy", go->activeInHierarchy()},
                                   {"components", std::move(components)}});
            }
        }
        answer["objects"] = std::move(objects);
    });
}

}  // namespace sky::control
