// scene-defaults: names the members of scene and template files that only restate a default
// (see platform/reflect/SceneDefaults.h), for scripts/strip-scene-defaults.py.
//
//   scene-defaults [--content DIR] FILE...
//
// FILE is a path inside the content folder ("scenes/GamePlay.json"). One JSON line per file:
//   {"file": "scenes/GamePlay.json", "members": ["/objects/0/tag", ...]}
//   {"file": "scenes/Broken.json", "error": "scenes/Broken.json: /objects/3: ..."}
// Exit status: 0 when every file was answered, 1 when any has an error, 2 for bad usage.
#include "app/Modules.h"
#include "platform/core/World.h"
#include "platform/reflect/Registry.h"
#include "platform/reflect/SceneDefaults.h"
#include "platform/reflect/SceneLoader.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    sky::WorldOptions options;
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--content" && i + 1 < args.size()) options.contentRoot = args[++i];
        else if (args[i].rfind("--", 0) == 0) {
            std::cerr << "usage: scene-defaults [--content DIR] FILE...\n";
            return 2;
        } else files.push_back(args[i]);
    }
    if (files.empty()) {
        std::cerr << "usage: scene-defaults [--content DIR] FILE...\n";
        return 2;
    }
    sky::app::RegisterModules(sky::Registry::Get());
    sky::World world(options);
    world.console().SetEcho(false);
    const std::filesystem::path root = world.assets().root();

    int status = 0;
    for (const std::string& file : files) {
        nlohmann::json answer{{"file", file}};
        try {
            nlohmann::json doc = sky::ReadJsonFile(root / file, file);
            answer["members"] = sky::FindDefaultMembers(world, doc, file);
        } catch (const std::exception& e) {
            answer["error"] = e.what();
            status = 1;
        }
        std::cout << answer.dump() << "\n";
    }
    return status;
}
