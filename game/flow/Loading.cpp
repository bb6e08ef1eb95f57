/*
 * Runs a scene change as a routine on an object that outlives the scenes: LoadScene starts Laod,
 * which brings the panel in, checks whether the scene has arrived by another way, follows the load
 * frame by frame and takes the panel out. Panel, slider, text and animator are each tested before
 * use, so the load still runs when some are absent.
 */
#include "game/flow/Loading.h"

#include "game/flow/detail/FlowSupport.h"
#include "platform/packages/DissolveEffect.h"

namespace skyline {

Loading* Loading::Instance() { return instance.Get(); }

void Loading::Awake() {
    instance.Claim(this);
    world().DontDestroyOnLoad(gameObject());
}

// The name is moved into a by-value parameter because the routine's frame must own it across the
// waits; a reference could dangle by then.
void Loading::LoadScene(std::string SceneName) { StartRoutine(Laod(std::move(SceneName))); }

// Uses LoadingPanel untested, so the caller must check it first, as Laod does.
void Loading::SetDissolveFactor(float factor) {
    if (auto* dissolve = LoadingPanel->GetComponent<sky::DissolveEffect>()) dissolve->SetEffectFactor(factor);
}

sky::Routine Loading::Laod(std::string SceneName) {
    // Kept from before the wait so that restarting the active scene still works: with "GamePlay"
    // active and requested, now equals before and the load goes ahead.
    sky::Scene* before = world().scenes().GetActiveScene();
    if (LoadingPanel) {
        SetDissolveFactor(1);
        LoadingPanel->SetActive(true);
    }
    if (Animator) Animator->CrossFadeInFixedTime("Loading_In", 0);
    co_await sky::WaitForSecondsRealtime{1};

    // Someone else (the app-open flow of the splash) brought this scene in, or is bringing it
    // in, while the panel faded in: a second load would start it twice.
    sky::Scene* now = world().scenes().GetActiveScene();
    if ((now && now != before && now->name() == SceneName) || world().scenes().IsLoading(SceneName)) {
        world().console().Log("Loading: \"" + SceneName + "\" is already loaded or loading; this load is dropped.");
        if (Animator) Animator->CrossFadeInFixedTime("Loading_Out", 0);
        co_await sky::WaitForSecondsRealtime{1};
        if (LoadingPanel) LoadingPanel->SetActive(false);
        co_return;
    }

    auto op = world().scenes().LoadSceneAsync(SceneName, sky::LoadSceneMode::Single);
    m_load = op;
    // The loop ends on isDone, not on a progress value, so the last number shown need not be 10.
    while (!op->isDone) {
        float shown = op->progress * 10;
        if (ProgressSlider) ProgressSlider->SetValue(shown);
        if (ProgressText) ProgressText->text = detail::PlainNumber(shown);
        co_await sky::NextFrame{};
    }
    co_await sky::WaitForSecondsRealtime{3};
    if (Animator) Animator->CrossFadeInFixedTime("Loading_Out", 0);
    co_await sky::WaitForSecondsRealtime{1};
    if (LoadingPanel) LoadingPanel->SetActive(false);
}

// Both operation names lead to LoadScene, so an event bound to "Laod" also starts the routine on
// this object.
void Loading::Reflect(sky::TypeBuilder<Loading>& t) {
    t.Field("ProgressText", &Loading::ProgressText)
        .Field("ProgressSlider", &Loading::ProgressSlider)
        .Field("Animator", &Loading::Animator)
        .Field("LoadingPanel", &Loading::LoadingPanel)
        .Op("Laod", &Loading::LoadScene)
        .Op("LoadScene", &Loading::LoadScene);
}

}  // namespace skyline
