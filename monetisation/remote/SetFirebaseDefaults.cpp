/*
 * Gives the library two hooks when the component starts: one adds four sample keys to the remote
 * defaults, the other just logs that remote values are being fetched.
 */
#include "monetisation/remote/SetFirebaseDefaults.h"

#include "monetisation/core/Vantora.h"
#include "monetisation/remote/FirebaseManager.h"
#include "platform/core/World.h"

namespace vantora {

void SetFirebaseDefaults::setFirebaseRemoteDefaults(sky::sdk::ConfigDefaults& obj, sky::Console& console) {
    console.Log("customRemote");
    obj.Set("Var`", int32_t{1});
    obj.Set("Var1", int32_t{2});
    obj.Set("Var2", int32_t{3});
    obj.Set("Var3", int32_t{4});
    console.Log("customRemote End");
}

void SetFirebaseDefaults::fetchRemoteValues() { world().console().Log("fetchRemoteValues"); }

void SetFirebaseDefaults::Start() {
    sky::Console* console = &world().console();
    // The values hook can outlive the component, so it holds a Ref and does nothing once Get
    // returns null.
    sky::Ref<SetFirebaseDefaults> self(this);
    auto defaults = [console](sky::sdk::ConfigDefaults& obj) { setFirebaseRemoteDefaults(obj, *console); };
    auto values = [self] {
        if (SetFirebaseDefaults* s = self.Get()) s->fetchRemoteValues();
    };
    // Without a Vantora instance the hooks go straight to the manager, which Instance creates if
    // needed.
    if (Vantora* v = Vantora::Instance()) v->setFirebaseRemoteFuntionsForGameLogic(defaults, values);
    else FirebaseManager::Instance().setFirebaseRemoteValuesGameLogicFN(defaults, values);
}

}  // namespace vantora
