#pragma once
// A game-side component through which a game adds its own remote defaults and reads its own
// remote values. This one registers four sample keys; a hook registered after the defaults were
// built only takes effect for the values hook.
#include "platform/core/Component.h"
#include "platform/core/Console.h"
#include "platform/reflect/Registry.h"
#include "platform/sdk/RemoteConfig.h"

namespace vantora {

class SetFirebaseDefaults : public sky::Component {
public:
    // Runs on the Firebase service thread: touches only `obj` and the console.
    static void setFirebaseRemoteDefaults(sky::sdk::ConfigDefaults& obj, sky::Console& console);
    void fetchRemoteValues();

    void Start() override;
    static void Reflect(sky::TypeBuilder<SetFirebaseDefaults>&) {}
};

}  // namespace vantora
