/*
 * Registers the flow components under string names and adds the hook that installs the save notice
 * in a world. The name is a separate string, so renaming a class leaves it unchanged, while
 * editing the string changes what the component is known by.
 */
#include "game/flow/FlowModule.h"

#include "game/flow/Activity.h"
#include "game/flow/ActivityManager.h"
#include "game/flow/BGMusic.h"
#include "game/flow/ButtonAssignEvent.h"
#include "game/flow/CountDown.h"
#include "game/flow/DelayTriggerEvents.h"
#include "game/flow/DeleteThisObject.h"
#include "game/flow/EnemyManager.h"
#include "game/flow/EnviormentSceneLoadManager.h"
#include "game/flow/FPSCounter.h"
#include "game/flow/Fader.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelSelection.h"
#include "game/flow/Loading.h"
#include "game/flow/LookAtCamera.h"
#include "game/flow/MainMenu.h"
#include "game/flow/ParticleSystemScript.h"
#include "game/flow/QualitySetting.h"
#include "game/flow/SaveNotice.h"
#include "game/flow/Splash.h"
#include "game/flow/ObjectSwitch.h"
#include "game/flow/TaskManager.h"
#include "game/flow/Toast.h"
#include "game/flow/TimelineManager.h"
#include "game/flow/TrafficData.h"
#include "game/flow/TriggerEvents.h"
#include "game/flow/UiManager.h"
#include "platform/core/World.h"
#include "platform/reflect/Registry.h"

namespace skyline {

// Register takes the class as a template argument, so a new component needs both its header above
// and a line here.
void RegisterFlowModule(sky::Registry& registry) {
    registry.Register<Splash>("Splash");
    registry.Register<Loading>("Loading");
    registry.Register<Fader>("Fader");
    registry.Register<MainMenu>("MainMenu");
    registry.Register<LevelSelection>("LevelSelection");
    registry.Register<EnviormentSceneLoadManager>("EnviormentSceneLoadManager");
    registry.Register<BGMusic>("BGMusic");
    registry.Register<GameManager>("GameManager");
    registry.Register<QualitySetting>("QualitySetting");

    // ActivityData has no entry of its own: it is a plain record in the ActivityManager table, not
    // a component.
    registry.Register<ActivityManager>("ActivityManager");
    registry.Register<Activity>("Activity");
    registry.Register<TriggerEvents>("TriggerEvents");
    registry.Register<ButtonAssignEvent>("ButtonAssignEvent");
    registry.Register<DelayTriggerEvents>("DelayTriggerEvents");
    registry.Register<CountDown>("CountDown");
    registry.Register<EnemyManager>("EnemyManager");
    registry.Register<TaskManager>("TaskManager");
    registry.Register<ObjectSwitch>("ObjectSwitch");
    registry.Register<TimelineManager>("TimelineManager");

    // Activity and ButtonAssignEvent reach this one through its Instance and carry on without it
    // when there is none.
    registry.Register<UiManager>("UiManager");

    registry.Register<LookAtCamera>("LookAtCamera");
    registry.Register<ParticleSystemScript>("ParticleSystemScript");
    // Exposes no fields, yet needs an entry like the others, since its whole work is done in
    // Awake.
    registry.Register<DeleteThisObject>("DeleteThisObject");
    registry.Register<FPSCounter>("FPSCounter");
    registry.Register<TrafficData>("TrafficData");

    registry.Register<SaveNotice>("SaveNotice");
    registry.Register<Toast>("Toast");
    // Goes to sky::World itself, not to the registry passed in. The callback captures nothing and
    // works on the world it is handed, so it does not depend on this function's arguments still
    // being alive when it runs.
    sky::World::AddInitializer("flow.SaveNotice", [](sky::World& world) { SaveNotice::InstallIn(world); });
}

}  // namespace skyline
