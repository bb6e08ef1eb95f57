/*
 * Gives each test a fresh world and records what the library asks of the ad networks. The fakes
 * append short strings to one shared AdCalls, so calls to different networks stay in the order
 * they were made. Build() makes the world, sets up its services and hands the fakes to AdManagers;
 * it can be called again to replace the world, while the fakes and their record carry over. The
 * AdManagers hooks are static and point into the fixture, so the destructor has to clear them.
 */
#pragma once
// A World with the library's components registered, the sandbox services on a fixed UTC clock
// and the calling thread, the network up, and doubles for the ad managers.
#include "monetisation/VantoraModule.h"
#include "monetisation/core/AdManagers.h"
#include "monetisation/core/Vantora.h"
#include "monetisation/prompts/DailyNotification.h"
#include "monetisation/remote/FirebaseManager.h"
#include "platform/core/World.h"
#include "platform/reflect/Registry.h"
#include "platform/sdk/Services.h"
#include "platform/sdk/sandbox/AnalyticsSandbox.h"
#include "platform/sdk/sandbox/ConsentSandbox.h"
#include "platform/sdk/sandbox/DeviceSandboxes.h"
#include "platform/sdk/sandbox/FirebaseAppSandbox.h"
#include "platform/sdk/sandbox/RemoteConfigSandbox.h"
#include "platform/sdk/sandbox/StoreSandboxes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vantora::test {

struct AdCalls {
    std::vector<std::string> calls;
    // The value ShowInterestitial returns. Set to false, the call is still recorded and the ad
    // still counts as ready, which gives the case of a ready ad that fails to show.
    bool interResult = true;
};

class FakeInterstitials : public InterstitialAds {
public:
    explicit FakeInterstitials(AdCalls& c) : m_c(c) {}
    // The callback is dropped, so nothing that waits for it goes on.
    bool ShowInterestitial(std::function<void()>) override { m_c.calls.push_back("inter.show"); return m_c.interResult; }
    bool isInterestitialReadyToShow() override { return true; }
    void loadInterestitials() override { m_c.calls.push_back("inter.load"); }
    AdCalls& m_c;
};
class FakeRewarded : public RewardedAds {
public:
    explicit FakeRewarded(AdCalls& c) : m_c(c) {}
    void showRewardedVideoAds(std::function<void()>, std::optional<std::string> name, std::function<void()>) override {
        m_c.calls.push_back("rv.show:" + name.value_or("<none>"));
    }
    bool isRewardedVideoAdAvailable() override { return true; }
    void loadRewardedVideoAds() override {}
    AdCalls& m_c;
};
class FakeAdmobBanners : public AdmobBannerAds {
public:
    explicit FakeAdmobBanners(AdCalls& c) : m_c(c) {}
    void ShowBanner(sky::admob::AdSize, sky::admob::AdPosition p, bool) override {
        // The enum value is the index into the name table, so the enumerators must count from 0 in
        // the table's order. Size and flag are not recorded.
        m_c.calls.push_back("admob.banner:" + std::string(sky::EnumNames<sky::admob::AdPosition>::names[int(p)]));
    }
    void hideBanner() override { m_c.calls.push_back("admob.hideBanner"); }
    void showBigBanner(sky::admob::AdPosition p) override {
        m_c.calls.push_back("admob.big:" + std::string(sky::EnumNames<sky::admob::AdPosition>::names[int(p)]));
    }
    void hideBigBanner() override { m_c.calls.push_back("admob.hideBig"); }
    AdCalls& m_c;
};
class FakeMaxBanners : public MaxBannerAds {
public:
    explicit FakeMaxBanners(AdCalls& c) : m_c(c) {}
    void ShowBanner(sky::max::BannerPosition p, bool) override {
        m_c.calls.push_back("max.banner:" + std::string(sky::EnumNames<sky::max::BannerPosition>::names[int(p)]));
    }
    void hideBanner() override { m_c.calls.push_back("max.hideBanner"); }
    // The position is not recorded here, unlike in the AdMob fake.
    void showBigBanner(sky::max::AdViewPosition) override { m_c.calls.push_back("max.big"); }
    void hideBigBanner() override { m_c.calls.push_back("max.hideBig"); }
    AdCalls& m_c;
};
class FakeOpenAds : public OpenAds {
public:
    // The name becomes the prefix of the record, "admobOpen.check" or "maxOpen.check", which tells
    // the two instances apart.
    explicit FakeOpenAds(AdCalls& c, std::string n) : m_c(c), m_name(std::move(n)) {}
    void checkForOpenAdsOnStateChanged(bool) override { m_c.calls.push_back(m_name + ".check"); }
    AdCalls& m_c;
    std::string m_name;
};

class VantoraTest : public ::testing::Test {
public:
    // The default argument makes this the default constructor that TEST_F needs. The members,
    // fakes included, are initialised before the body calls Build().
    explicit VantoraTest(std::string settingsPath = ":memory:") { Build(std::move(settingsPath)); }

    void Build(std::string settingsPath) {
        // Runs on each Build() against the one shared Registry, so registering must bear
        // repetition.
        sky::RegisterVantoraModule(sky::Registry::Get());
        sky::WorldOptions o;
        o.settingsPath = std::move(settingsPath);
        // Destroys the old world first; assigning alone would build the new one while the old one
        // was still alive.
        world.reset();
        world = std::make_unique<sky::World>(o);
        services = &sky::sdk::Services::Of(*world);
        clock = std::make_shared<sky::sdk::ManualUtcClock>();
        services->SetClock(clock);
        services->SetDefaultThreading(sky::sdk::Threading::Inline);
        services->reachabilitySandbox()->SetOverride(true);
        InstallDoubles();
    }

    void InstallDoubles() {
        // The hooks capture this and hand out the address of a member, so they are valid only as
        // long as the fixture lives.
        AdManagers::SetInterstitials([this] { return &inter; });
        AdManagers::SetRewarded([this] { return &rewarded; });
        AdManagers::SetAdmobBanners([this] { return &admobBanners; });
        AdManagers::SetMaxBanners([this] { return &maxBanners; });
        AdManagers::SetAdmobOpenAds([this] { return &admobOpen; });
        AdManagers::SetMaxOpenAds([this] { return &maxOpen; });
    }

    ~VantoraTest() override {
        // The world goes first, so its teardown can still reach the fakes through AdManagers. The
        // hooks and isOnceDone are static and would otherwise carry over into the next test.
        world.reset();
        AdManagers::Reset();
        DailyNotification::isOnceDone = false;
    }

    // A Vantora on its own object, with scene values set by `configure` before it starts.
    template <class F = void (*)(Vantora&)> Vantora& AddVantora(F configure = [](Vantora&) {}) {
        auto& go = world->CreateGameObject("Vantora");
        auto* v = go.AddComponent<Vantora>();
        // The scene names are set ahead of configure, so a test can replace them.
        v->SplashSceneName = "Splash";
        v->MainMenuSceneName = "MainMenu";
        configure(*v);
        return *v;
    }

    void Frames(int n = 1) { world->Step(n); }

    // Counts lines equal to the whole text; a part of a line gives 0.
    size_t Count(const std::string& line) const {
        size_t n = 0;
        for (const auto& l : world->console().Lines())
            if (l.text == line) ++n;
        return n;
    }
    bool Logged(const std::string& line) const { return Count(line) > 0; }
    size_t Events(const std::string& name) { return services->analyticsSandbox()->Count(name); }
    FirebaseManager& firebase() { return world->System<FirebaseManager>(); }

    std::unique_ptr<sky::World> world;
    // Belongs to the current world: Build() sets it anew, and a copy taken earlier must not be
    // used afterwards.
    sky::sdk::Services* services = nullptr;
    std::shared_ptr<sky::sdk::ManualUtcClock> clock;
    // Declared before the fakes that hold a reference to it, so it is destroyed after them.
    AdCalls ads;
    FakeInterstitials inter{ads};
    FakeRewarded rewarded{ads};
    FakeAdmobBanners admobBanners{ads};
    FakeMaxBanners maxBanners{ads};
    FakeOpenAds admobOpen{ads, "admobOpen"};
    FakeOpenAds maxOpen{ads, "maxOpen"};
};

}  // namespace vantora::test
