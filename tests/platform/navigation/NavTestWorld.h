#pragma once
// Shared fixture of the navigation tests: a World whose bakes read hand-made geometry.
#include "platform/core/World.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavigationModule.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/reflect/Registry.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace sky::test {

class FixedGeometry final : public NavMeshGeometrySource {
public:
    NavMeshGeometry geometry;
    int collects = 0;
    void Collect(World&, const NavMeshBuildSettings&, NavMeshGeometry& out) override {
        ++collects;
        out.Append(geometry);
    }
};

// A floor of `size` x `size` metres whose top is at y = 0, centred on the origin.
inline void AddFloor(NavMeshGeometry& g, float size, Vector3 center = Vector3(0)) {
    g.AddBox(center + Vector3(0, -0.5f, 0), Vector3(size * 0.5f, 0.5f, size * 0.5f));
}

class NavTest : public ::testing::Test {
protected:
    static WorldOptions Options() { return QuietFixtureWorldOptions(); }

    void SetUp() override {
        RegisterNavigationModule(Registry::Get());
        world = std::make_unique<World>(Options());
        nav = &world->System<NavigationSystem>();
        source = std::make_shared<FixedGeometry>();
        nav->SetGeometrySource(source);
        nav->SetCacheDirectory({});
    }

    NavMeshBakeReport Bake(const NavMeshBuildSettings& s = {}, std::string_view cacheName = {}) {
        return nav->Bake(s, cacheName);
    }

    NavMeshAgent& MakeAgent(const Vector3& position, const std::string& name = "Agent") {
        GameObject& go = world->CreateGameObject(name);
        go.transform().SetPosition(position);
        return *go.AddComponent<NavMeshAgent>();
    }

    // Frames of 1/60 s until `done` holds or `seconds` pass; true when it held.
    bool RunUntil(const std::function<bool()>& done, float seconds, const std::function<void()>& eachFrame = {}) {
        const int frames = static_cast<int>(seconds * 60);
        for (int i = 0; i < frames; ++i) {
            world->Frame(1.0f / 60);
            if (eachFrame) eachFrame();
            if (done()) return true;
        }
        return false;
    }

    std::unique_ptr<World> world;
    NavigationSystem* nav = nullptr;
    std::shared_ptr<FixedGeometry> source;
};

// A fresh empty folder under the system's temp directory, removed with the object.
class TempDir {
public:
    explicit TempDir(const std::string& tag) {
        path = std::filesystem::temp_directory_path() /
               ("skyline-nav-" + tag + "-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                std::to_string(reinterpret_cast<uintptr_t>(this)));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
};

}  // namespace sky::test
