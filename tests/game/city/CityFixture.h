/*
 * Gives the city tests a ready world in which every needed module is registered and the content
 * root points at the real content folder. BuiltCity takes its options from CityWorldOptions,
 * creates a switched-off object, sets up the builder and only then activates it. Tests of broken
 * layouts skip that and edit the parsed JSON instead.
 */
#pragma once
// Worlds with every module the city uses, and helpers to build the shipped layout or a changed
// copy of it.
#include "game/city/CityBuilder.h"
#include "game/city/CityLayout.h"
#include "game/city/CityModule.h"
#include "game/flow/FlowModule.h"
#include "game/player/PlayerModule.h"
#include "platform/animation/AnimationModule.h"
#include "platform/audio/AudioModule.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/input/InputModule.h"
#include "platform/navigation/NavigationModule.h"
#include "platform/packages/PackagesModule.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/reflect/Registry.h"
#include "platform/render/RenderModule.h"
#include "platform/tween/TweenModule.h"
#include "platform/ui/UiModule.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace skyline::test {

inline sky::WorldOptions CityWorldOptions() {
    // The registry is shared by the whole process, so a static initialiser fills it once, however
    // many worlds a test creates.
    static const bool registered = [] {
        auto& r = sky::Registry::Get();
        sky::RegisterPhysicsModule(r);
        sky::RegisterNavigationModule(r);
        sky::RegisterAnimationModule(r);
        sky::RegisterAudioModule(r);
        sky::RegisterInputModule(r);
        sky::RegisterTweenModule(r);
        sky::RegisterRenderModule(r);
        sky::RegisterUiModule(r);
        sky::RegisterPackagesModule(r);
        RegisterPlayerModule(r);
        RegisterFlowModule(r);
        RegisterCityModule(r);
        return true;
    }();
    (void)registered;
    sky::WorldOptions o;
    o.contentRoot = SKYLINE_CONTENT_DIR;
    return o;
}

inline nlohmann::json ShippedLayoutJson() {
    // Each call reads the file afresh, so a test can change its copy without affecting another.
    std::ifstream in(std::filesystem::path(SKYLINE_CONTENT_DIR) / "city/Downtown.json");
    return nlohmann::json::parse(in);
}

inline bool TemplateInContent(const std::string& path) {
    // A missing file or a folder gives false.
    return std::filesystem::is_regular_file(std::filesystem::path(SKYLINE_CONTENT_DIR) / path);
}

// A world holding the shipped city, built (and, when asked, with its nav mesh baked).
struct BuiltCity {
    // The world owns the builder; the plain pointer below is valid only as long as the world is.
    std::unique_ptr<sky::World> world = std::make_unique<sky::World>(CityWorldOptions());
    CityBuilder* builder = nullptr;

    explicit BuiltCity(bool navMesh) {
        sky::GameObject& go = world->CreateGameObject("City");
        go.SetActive(false);
        builder = go.AddComponent<CityBuilder>();
        builder->navMesh = navMesh;
        go.SetActive(true);
        world->Step(1);
    }
    // Needs a successful build, since it dereferences the builder's layout without a check.
    const city::Layout& layout() const { return *builder->cityLayout(); }
};

}  // namespace skyline::test
