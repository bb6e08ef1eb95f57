#pragma once
// The gameplay scene's loader: switches the environment on, adds the "Controller" scene,
// waits (frame by frame) for it and then for a player manager, starts the stored level's
// mission and fires In_IT. Without a player manager the mission never starts.
#include "platform/core/Component.h"
#include "platform/core/SceneEvent.h"
#include "platform/reflect/Registry.h"

#include <string>

namespace skyline {

class EnviormentSceneLoadManager : public sky::Component {
public:
    // The environment root; may be empty.
    sky::Ref<sky::GameObject> Enviorment;
    // Fired after the mission has started.
    sky::SceneEvent In_IT;

    sky::Routine SwitchScene(std::string SceneName);

    void Awake() override;
    void OnEnable() override;
    static void Reflect(sky::TypeBuilder<EnviormentSceneLoadManager>& t);
};

}  // namespace skyline
