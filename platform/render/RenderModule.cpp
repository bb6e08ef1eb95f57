/*
 * Ties the drawing code into the engine: component types go into the registry, file loaders into a
 * world's assets, and two requests into the control console. Types are registered on each call,
 * while the console handlers are process-wide and go in once. Loaders belong to one world, so an
 * initializer installs them per world, and RenderSystem's constructor repeats that call. The
 * handlers act on the world they are given, queueing screenshots in RenderSystem and switching
 * presets in QualitySettings.
 */
#include "platform/render/RenderModule.h"

#include "platform/control/ControlConsole.h"
#include "platform/core/World.h"
#include "platform/reflect/Registry.h"
#include "platform/reflect/SceneLoader.h"
#include "platform/render/Camera.h"
#include "platform/render/HumanoidFigure.h"
#include "platform/render/CarFigure.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/ParticleSystemRenderer.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"

#include <fstream>

namespace sky {

// Each HasLoader check leaves a loader that is already there in place, so repeated calls change
// nothing and a loader registered earlier wins over the one here.
void InstallRenderAssetLoaders(World& world) {
    Assets& assets = world.assets();
    if (!assets.HasLoader<Texture>())
        assets.RegisterLoader<Texture>([](const std::filesystem::path& f, std::string& e) { return Texture::LoadFile(f, e); });
    if (!assets.HasLoader<Sprite>())
        assets.RegisterLoader<Sprite>([](const std::filesystem::path& f, std::string& e) -> std::shared_ptr<Sprite> {
            // LoadFile reports its failure through e, so a null texture needs no message of its
            // own. The sprite is named after the file without its extension: hero.png gives
            // "hero".
            auto tex = Texture::LoadFile(f, e);
            if (!tex) return nullptr;
            return std::make_shared<Sprite>(Sprite{tex, f.stem().string()});
        });
    if (!assets.HasLoader<Mesh>())
        assets.RegisterLoader<Mesh>([](const std::filesystem::path& f, std::string& e) -> std::shared_ptr<Mesh> {
            // The comparison is case-sensitive, so "tree.OBJ" is refused as well.
            if (f.extension() != ".obj") {
                e = "meshes are Wavefront OBJ files (.obj): " + f.filename().string();
                return nullptr;
            }
            return Mesh::LoadObj(f, e);
        });
    if (!assets.HasLoader<Material>()) {
        // The lambda outlives this call, so it captures a pointer to the world's Assets rather
        // than the local reference. Textures named in a material then go through the same Assets
        // as direct texture loads.
        Assets* a = &assets;
        assets.RegisterLoader<Material>([a](const std::filesystem::path& f, std::string& e) -> std::shared_ptr<Material> {
            nlohmann::json doc;
            // A JSON file that can't be read or parsed becomes a failed load with a message, so
            // the exception doesn't leave the loader.
            try {
                doc = ReadJsonFile(f, f.filename().string());
            } catch (const std::exception& ex) {
                e = ex.what();
                return nullptr;
            }
            std::string why;
            auto m = Material::FromJson(doc, [a](const std::string& path, std::string& err) { return a->Load<Texture>(path, &err); }, why);
            if (!m) e = f.filename().string() + ": " + why;
            else if (m->name.empty()) m->name = f.stem().string();
            return m;
        });
    }
}

void RegisterRenderModule(Registry& registry) {
    registry.Register<Camera>("Camera");
    registry.Register<Renderer>("Renderer");
    registry.Register<MeshFilter>("MeshFilter");
    registry.Register<MeshRenderer, Renderer>("MeshRenderer");
    registry.Register<Light>("Light");
    registry.Register<RenderSettings>("RenderSettings");
    registry.Register<LineRenderer, Renderer>("LineRenderer");
    registry.Register<ParticleSystem>("ParticleSystem");
    registry.Register<ParticleSystemRenderer, Renderer>("ParticleSystemRenderer");
    registry.Register<HumanoidFigure, Renderer>("HumanoidFigure");
    registry.Register<CarFigure, Renderer>("CarFigure");
    registry.Register<WheelFigure, Renderer>("WheelFigure");
    World::AddInitializer("render.assets", [](World& world) { InstallRenderAssetLoaders(world); });

    // A second call, even with another registry, still registers the types above but stops here,
    // so the global handlers are not added again.
    static bool handlersAdded = false;
    if (handlersAdded) return;
    handlersAdded = true;
    // {"op": "screenshot", "path": "shot.png"}: written after the next drawn frame.
    ControlConsole::AddGlobalHandler("screenshot", [](World& world, const nlohmann::json& req, nlohmann::json& answer) {
        if (world.options().headless) throw ControlError("screenshot needs the window; the game runs headless");
        // The order matters: operator[] on a const json object needs the key to exist, and
        // get<std::string> throws on other types.
        if (!req.contains("path") || !req["path"].is_string() || req["path"].get<std::string>().empty())
            throw ControlError("screenshot needs \"path\": the PNG file to write");
        std::filesystem::path path = req["path"].get<std::string>();
        if (path.extension() != ".png") throw ControlError("screenshot path must end in .png");
        // This only queues the path. The file does not exist yet when the answer goes out, hence
        // "pending".
        world.System<RenderSystem>().RequestScreenshot(path);
        answer["path"] = path.string();
        answer["pending"] = true;
    });
    // {"op": "quality"} reads the preset; {"op": "quality", "level": 0} switches to another.
    ControlConsole::AddGlobalHandler("quality", [](World& world, const nlohmann::json& req, nlohmann::json& answer) {
        const auto names = QualitySettings::names();
        if (req.contains("level")) {
            const auto& level = req["level"];
            // The range is checked in 64 bits before narrowing to int. Otherwise 4294967296 could
            // wrap to 0 and pass as a valid level. Fractions such as 1.5 fail the integer test
            // first.
            if (!level.is_number_integer() || level.get<int64_t>() < 0 || level.get<int64_t>() >= static_cast<int64_t>(names.size()))
                throw ControlError("quality \"level\" must be a whole number from 0 to " + std::to_string(names.size() - 1));
            world.System<QualitySettings>().SetQualityLevel(level.get<int>());
        }
        // Read back after a possible switch, so both forms of the request report the level now in
        // force.
        const int current = world.System<QualitySettings>().GetQualityLevel();
        answer["level"] = current;
        answer["name"] = names[static_cast<size_t>(current)];
        answer["names"] = names;
    });
}

}  // namespace sky
