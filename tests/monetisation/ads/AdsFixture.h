/*
 * Gives the ad tests a small running application whose outside inputs they control. The
 * constructor builds the world and its services, AddLibrary puts the library object in it and
 * steps past start, and StartAds or StartReady then plays the part of the remote configuration.
 * After that a test changes sandbox behaviour, moves time, calls the library through v and checks
 * the sandboxes, console and events. AddLibrary has to come first, because the component pointers
 * are null until it has run.
 */
#pragma once
// A World with the real ad managers on the library object in a "Splash" scene, both sandbox ad
// networks answering on the calling thread, a fixed UTC clock, the network up and Firebase
// ready for analytics. Scenes come from the fixture folder ("Splash", "MainMenu").
#include "monetisation/VantoraModule.h"
#include "monetisation/ads/appopen/AdmobOpenAds.h"
#include "monetisation/ads/appopen/MaxOpenAds.h"
#include "monetisation/ads/banner/AdmobBanners.h"
#include "monetisation/ads/banner/MaxBanners.h"
#include "monetisation/ads/interstitial/InterestitialsManager.h"
#include "monetisation/ads/rewarded/RVManager.h"
#include "monetisation/core/AdManagers.h"
#include "monetisation/core/Vantora.h"
#include "monetisation/prompts/DailyNotification.h"
#include "monetisation/remote/FirebaseManager.h"
#include "platform/core/World.h"
#include "platform/reflect/Registry.h"
#include "platform/sdk/Services.h"
#include "platform/sdk/ads/AdNetworks.h"
#include "platform/sdk/ads/sandbox/AdMobSandbox.h"
#include "platform/sdk/ads/sandbox/AdSandbox.h"
#include "platform/sdk/ads/sandbox/MaxSandbox.h"
#include "platform/sdk/sandbox/AnalyticsSandbox.h"
#include "platform/sdk/sandbox/DeviceSandboxes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace vantora::test {

using sky::sdk::AdFormat;
using sky::sdk::AdNetwork;
using sky::sdk::LoadOutcome;

class AdsTest : public ::testing::Test {
protected:
    AdsTest() {
        sky::RegisterVantoraModule(sky::Registry::Get());
        sky::WorldOptions o;
        o.contentRoot = SKYLINE_TEST_DIR "/ads/fixtures";
        world = std::make_unique<sky::World>(o);
        services = &sky::sdk::Services::Of(*world);
        clock = std::make_shared<sky::sdk::ManualUtcClock>();
        services->SetClock(clock);
        services->SetDefaultThreading(sky::sdk::Threading::Inline);
        services->reachabilitySandbox()->SetOverride(true);
        networks = &sky::sdk::AdNetworks::Of(*world);
        core = &networks->sandbox();
        world->scenes().LoadSceneNow("Splash");
    }
    // The world goes first, then the state that outlives it is cleared. AdManagers and isOnceDone
    // are not held by the world, so without these resets one test's values would reach the next
    // test in the same process.
    ~AdsTest() override {
        world.reset();
        AdManagers::Reset();
        DailyNotification::isOnceDone = false;
    }

    // The library object with every ad manager; `configure` sets scene values before start.
    template <class F = void (*)(Vantora&)> Vantora& AddLibrary(F configure = [](Vantora&) {}) {
        auto& go = world->CreateGameObject("Vantora");
        v = go.AddComponent<Vantora>();
        v->SplashSceneName = "Splash";
        v->MainMenuSceneName = "MainMenu";
        v->EnableLogs = true;
        v->AdmobInterID = "admob-inter";
        v->AdmobRVideoID = "admob-rv";
        v->AdmobOpenAdID = "admob-open";
        v->AdmobBannerID = "admob-banner";
        v->AdmobBigBannerID = "admob-mrec";
        v->ApplovinSDKKey = "key";
        v->ApplovoinInterestitialUnitID = "max-inter";
        v->ApplovoinRewardedVideoUnitID = "max-rv";
        v->ApplovinOpenAdID = "max-open";
        v->ApplovinBannerUnitID = "max-banner";
        v->ApplovinBigBannerUnitID = "max-mrec";
        auto& backdrop = world->CreateGameObject("OpenAdBG", &go.transform());
        // Starts hidden, so a test that finds it active knows an open ad turned it on.
        backdrop.SetActive(false);
        v->OpenAdBG = &backdrop;
        // Runs after the defaults above, so it can override each of them, and before the managers
        // are added, so they start with the changed values.
        configure(*v);
        inter = go.AddComponent<InterestitialsManager>();
        rv = go.AddComponent<RVManager>();
        admobBanners = go.AddComponent<AdmobBanners>();
        maxBanners = go.AddComponent<MaxBanners>();
        admobOpen = go.AddComponent<AdmobOpenAds>();
        maxOpen = go.AddComponent<MaxOpenAds>();
        Frames(2);  // start, consent, Firebase ready
        return *v;
    }

    // What the remote configuration does once its values are in: hands over to one manager.
    void StartAds(bool admobOpenAds) {
        // Only sets values: the caller must step the world before the manager acts on them. The
        // cast below gives both branches of the conditional one pointer type.
        v->isOpenAdsAdmob = admobOpenAds;
        (admobOpenAds ? static_cast<OpenAds*>(admobOpen) : maxOpen)->CallFromFirebase_StartOpenAdFuntionality = true;
    }
    // Ads started and ready with no start-up ad in the way.
    void StartReady(bool admobOpenAds = true) {
        // Turned off before the start so that no open ad covers the screen; a test that needs one
        // turns it on again or calls the manager directly. The ASSERT leaves only this helper, so
        // a test body that called it carries on after a failure.
        v->EnableOpenAds = false;
        StartAds(admobOpenAds);
        Seconds(3);
        ASSERT_TRUE(v->AdsSDKInitialized);
    }
    // Hands out the fixture's scratch copy, not the sandbox's own settings: edits count only after
    // Apply with the same network. A second Behaviour call before Apply overwrites pending edits.
    sky::sdk::AdNetworkBehaviour& Behaviour(AdNetwork n) {
        m_b = core->behaviour(n);
        return m_b;
    }
    void Apply(AdNetwork n) { core->SetBehaviour(n, m_b); }
    void SetFill(AdNetwork n, AdFormat f, LoadOutcome o) {
        Behaviour(n).format(f).fill = o;
        Apply(n);
    }

    // Frames and Seconds move the world's time. UTC time, which the ad interval and the ad's age
    // are measured in, is moved separately through clock.
    void Frames(int n = 1) { world->Step(n); }
    void Seconds(float s) { world->Run(s); }
    // Console lines are handed out once; keep them all for later checks.
    size_t Count(const std::string& line) {
        for (auto& l : world->console().Lines()) m_lines.push_back(l.text);
        size_t n = 0;
        // Whole lines are compared, with or without the library's prefix: "Showing Adaptive
        // Banner" also matches "Vantora: Showing Adaptive Banner", but a part of a line does not
        // count. The total covers everything logged since the fixture was built.
        for (const auto& l : m_lines)
            if (l == line || l == "Vantora: " + line) ++n;
        return n;
    }
    bool Logged(const std::string& line) { return Count(line) > 0; }
    size_t Events(const std::string& name) { return services->analyticsSandbox()->Count(name); }
    std::string ActiveScene() const {
        auto* s = world->scenes().GetActiveScene();
        return s ? s->name() : "";
    }
    sky::sdk::MaxSandbox& maxSandbox() { return *networks->maxSandbox(); }

    std::unique_ptr<sky::World> world;
    sky::sdk::Services* services = nullptr;
    std::shared_ptr<sky::sdk::ManualUtcClock> clock;
    sky::sdk::AdNetworks* networks = nullptr;
    sky::sdk::AdSandbox* core = nullptr;
    // Set by AddLibrary, like the managers below; the world owns the objects, so these must not be
    // used once it is reset.
    Vantora* v = nullptr;
    InterestitialsManager* inter = nullptr;
    RVManager* rv = nullptr;
    AdmobBanners* admobBanners = nullptr;
    MaxBanners* maxBanners = nullptr;
    AdmobOpenAds* admobOpen = nullptr;
    MaxOpenAds* maxOpen = nullptr;

private:
    sky::sdk::AdNetworkBehaviour m_b;
    std::vector<std::string> m_lines;
};

}  // namespace vantora::test
