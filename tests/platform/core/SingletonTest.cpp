/*
 * Checks that a slot holding one component per type keeps its first claimant while that one is
 * alive, then turns to another live one. Manager claims the slot in Awake, and Instance reads it
 * back through Get, which is also where a replacement shows up.
 */
#include "platform/core/Singleton.h"

#include <gtest/gtest.h>

namespace sky {
namespace {

class Manager : public Component {
public:
    static Manager* Instance() { return s_instance.Get(); }
    static SceneSingleton<Manager>& Slot() { return s_instance; }
    void Awake() override { s_instance.Claim(this); }

private:
    static inline SceneSingleton<Manager> s_instance;
};

TEST(SceneSingleton, RefillsAfterItsHolderIsDestroyed) {
    World world;
    // The slot is static and outlives this world, so it is emptied first to drop a holder left by
    // earlier code in the process.
    Manager::Slot().Clear();
    Manager* first = world.CreateGameObject("First").AddComponent<Manager>();
    Manager* second = world.CreateGameObject("Second").AddComponent<Manager>();
    EXPECT_EQ(Manager::Instance(), first) << "the first claim holds";

    world.Destroy(first->gameObject());
    EXPECT_EQ(Manager::Instance(), second) << "a Destroy()ed holder no longer counts, even before removal";
    world.DestroyImmediate(second->gameObject());
    EXPECT_EQ(Manager::Instance(), nullptr) << "no component left: nothing";
    EXPECT_TRUE(Manager::Slot().IsEmpty());

    GameObject& off = world.CreateGameObject("Off");
    off.SetActive(false);
    Manager* inactive = off.AddComponent<Manager>();
    EXPECT_EQ(Manager::Instance(), nullptr) << "inactive objects are not found";
    off.SetActive(true);
    EXPECT_EQ(Manager::Instance(), inactive);
}

}  // namespace
}  // namespace sky
