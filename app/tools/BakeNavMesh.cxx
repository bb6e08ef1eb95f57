// Bakes the city's nav mesh at build time, the way GamePlay bakes it when it loads, into the
// build's generated content folder ("navmesh/City-<layout hash>.navmesh"), where the game finds
// it as shipped content and a fresh install loads it instead of baking. Then a stamp file the
// build tracks.
//   skyline_bake_navmesh <output folder>
#include "app/Modules.h"
#include "game/city/CityBuilder.h"
#include "platform/core/Console.h"
#include "platform/core/World.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/reflect/Registry.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: skyline_bake_navmesh <output folder>\n");
        return 2;
    }
    const fs::path out = argv[1];
    const fs::path dir = out / "navmesh";
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "skyline_bake_navmesh: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
        return 1;
    }

    sky::app::RegisterModules(sky::Registry::Get());
    sky::WorldOptions options;
    options.headless = true;
    sky::World world(options);
    auto& nav = world.System<sky::NavigationSystem>();
    // The city writes its mesh into the cache folder it is given and drops older layouts' files.
    nav.SetCacheDirectory(dir);
    world.scenes().LoadSceneNow("GamePlay");
    skyline::CityBuilder* city = nullptr;
    for (int frame = 0; frame < 10 && !(city && nav.lastBake().polygons > 0); ++frame) {
        world.Frame(1.0f / 60);
        city = world.FindObjectOfType<skyline::CityBuilder>();
    }
    const sky::NavMeshBakeReport& bake = nav.lastBake();
    if (!city || bake.polygons == 0) {
        std::fprintf(stderr, "skyline_bake_navmesh: GamePlay baked no city nav mesh%s%s\n", city ? ": " : "",
                     city ? city->error().c_str() : "");
        for (const auto& line : world.console().Lines())
            if (line.level == sky::LogLevel::Error) std::fprintf(stderr, "  %s\n", line.text.c_str());
        return 1;
    }
    std::printf("skyline_bake_navmesh: %s.navmesh, %d polygons in %d tiles (%d built) in %.2f s\n",
                city->navCacheName().c_str(), bake.polygons, bake.tilesWithMesh, bake.tilesBuilt, bake.seconds);
    std::ofstream(dir / "navmesh.stamp") << city->navCacheName() << "\n";
    return 0;
}
