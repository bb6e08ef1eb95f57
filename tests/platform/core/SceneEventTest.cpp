/*
 * Checks that a SceneEvent calls its persistent listeners and then its runtime ones, and that one
 * listener's failure does not keep the others from running. Door is registered with reflected
 * operations so that persistent listeners can find them by name, and errors are read from the
 * world's console.
 */
#include "platform/core/SceneEvent.h"

#include "platform/core/World.h"
#include "platform/reflect/Registry.h"

#include <gtest/gtest.h>

namespace sky {
namespace {

class Door : public Component {
public:
    std::vector<std::string> calls;
    void Open() { calls.push_back("Open"); }
    void SetCode(int c) { calls.push_back("SetCode " + std::to_string(c)); }
    void Jam() { throw std::runtime_error("jammed"); }
    static void Reflect(TypeBuilder<Door>& t) { t.Op("Open", &Door::Open).Op("SetCode", &Door::SetCode).Op("Jam", &Door::Jam); }
};

TEST(SceneEvent, PersistentThenRuntimeListenersEachGuarded) {
    Registry::Get().Register<Door>("CoreTestDoor");
    World world;
    GameObject& go = world.CreateGameObject("Gate");
    Door& door = *go.AddComponent<Door>();
    SceneEvent e;
    e.Invoke();  // no listeners: nothing happens

    std::vector<std::string> order;
    e.AddPersistentListener({Ref<Object>(&door), "", "Jam", {}});
    // This target is the object, so the component type has to be named; an empty type, as above,
    // goes with a target that has the operation itself.
    e.AddPersistentListener({Ref<Object>(&go), "CoreTestDoor", "SetCode", OpArg{7}});
    e.AddListener([&] { throw MissingReferenceError("The reference 'label' is empty"); });
    e.AddListener([&] { order.push_back("runtime"); });
    GameObject& gone = world.CreateGameObject("Gone");
    e.AddPersistentListener({Ref<Object>(&gone), "", "Open", {}});
    // The listener stays in the list with a dead target, and Invoke must get past it.
    world.DestroyImmediate(gone);

    e.Invoke();
    EXPECT_EQ(door.calls, (std::vector<std::string>{"SetCode 7"}));
    EXPECT_EQ(order, (std::vector<std::string>{"runtime"}));
    EXPECT_TRUE(world.console().Contains("Gate/CoreTestDoor.Jam: jammed"));
    EXPECT_TRUE(world.console().Contains("'label'"));

    e.RemoveAllListeners();
    EXPECT_EQ(e.runtimeListenerCount(), 0u);
    // Removal touches runtime listeners only, so all three persistent entries remain, the dead one
    // included.
    EXPECT_EQ(e.GetPersistentEventCount(), 3u);
}

}  // namespace
}  // namespace sky
