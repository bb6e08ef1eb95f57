#pragma once
// A headless World with every module the flow uses registered, a fixed real-time step, and
// helpers to build objects whose fields are set before they wake up.
#include "app/HeadlessRunner.h"
#include "app/Modules.h"
#include "game/flow/FlowModule.h"
#include "monetisation/VantoraModule.h"
#include "monetisation/core/Vantora.h"
#include "monetisation/facade/AddsCalling.h"
#include "monetisation/remote/FirebaseManager.h"
#include "platform/animation/AnimationClip.h"
#include "platform/animation/AnimationModule.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioModule.h"
#include "platform/core/World.h"
#include "platform/input/InputModule.h"
#include "platform/packages/PackagesModule.h"
#include "platform/physics/PhysicMaterial.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/reflect/Registry.h"
#include "platform/render/RenderModule.h"
#include "platform/sdk/SdkModule.h"
#include "platform/sdk/Services.h"
#include "platform/sdk/sandbox/AnalyticsSandbox.h"
#include "platform/sdk/sandbox/DeviceSandboxes.h"
#include "platform/tween/TweenModule.h"
#include "platform/ui/UiModule.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace skyline::test {

// The same registration as the game itself (app/Modules.cpp), so that content is checked
// against what ships: the hero module's PlayerManager, not the flow's stand-in.
inline void RegisterEverything() { sky::app::RegisterModules(sky::Registry::Get()); }

class FlowTest : public ::testing::Test {
protected:
    explicit FlowTest(std::filesystem::path contentRoot = {}, uint64_t seed = 1) {
        RegisterEverything();
        sky::WorldOptions o;
        o.contentRoot = std::move(contentRoot);
        o.seed = seed;
        world = std::make_unique<sky::World>(o);
        sky::InstallRenderAssetLoaders(*world);
        sky::InstallPhysicsAssetLoaders(world->assets());
        sky::EnsureAnimationAssets(*world);
        sky::EnsureAudioAssets(*world);
        runner = std::make_unique<sky::app::HeadlessRunner>(*world, kDt);
    }
    ~FlowTest() override {
        runner.reset();
        world.reset();
    }

    static constexpr float kDt = 1.0f / 60.0f;

    // A new object with component T, whose fields `configure` sets before Awake runs.
    template <class T, class F> T& Make(const std::string& name, F&& configure, sky::Transform* parent = nullptr) {
        sky::GameObject& go = world->CreateGameObject(name, parent);
        go.SetActive(false);
        T* c = go.AddComponent<T>();
        configure(*c);
        go.SetActive(true);
        return *c;
    }
    template <class T> T& Make(const std::string& name) {
        return Make<T>(name, [](T&) {});
    }
    template <class T> T& Add(const std::string& name) { return *world->CreateGameObject(name).AddComponent<T>(); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) runner->Frame();
    }
    // Real seconds of frames, whatever the time scale.
    void RealSeconds(float s) { Frames(static_cast<int>(s / kDt + 0.5f)); }

    sky::Settings& settings() { return world->settings(); }

    // The ad facade on a library object whose analytics record into the sandbox.
    void AddFacade() {
        auto& services = sky::sdk::Services::Of(*world);
        services.SetDefaultThreading(sky::sdk::Threading::Inline);
        services.reachabilitySandbox()->SetOverride(true);
        sky::GameObject& lib = world->CreateGameObject("Vantora");
        lib.SetActive(false);
        auto* v = lib.AddComponent<vantora::Vantora>();
        v->SplashSceneName = "Splash";
        v->MainMenuSceneName = "MainMenu";
        v->EnableOpenAds = false;
        lib.AddComponent<vantora::AddsCalling>();
        lib.SetActive(true);
        world->System<vantora::FirebaseManager>()._FirebaseOkToUse = true;
    }
    // "LevelNo" of every recorded event of that name, oldest first.
    std::vector<std::string> LevelEvents(const std::string& name) {
        std::vector<std::string> out;
        for (const auto& e : sky::sdk::Services::Of(*world).analyticsSandbox()->Events(name))
            for (const auto& p : e.parameters)
                if (p.name == "LevelNo") out.push_back(ParamText(p));
        return out;
    }

    std::unique_ptr<sky::World> world;
    std::unique_ptr<sky::app::HeadlessRunner> runner;

private:
    template <class P> static std::string ParamText(const P& p) {
        if (auto* s = std::get_if<std::string>(&p.value)) return *s;
        return "?";
    }
};

}  // namespace skyline::test
