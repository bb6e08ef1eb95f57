/*
 * Exercises component lookup, activity and creation by name on small hierarchies built in a World.
 * Each test makes its own World, parents objects by passing a transform to CreateGameObject, and
 * reads rejected calls back from that world's console.
 */
#include "platform/core/GameObject.h"

#include "platform/core/World.h"
#include "platform/reflect/Registry.h"

#include <gtest/gtest.h>

namespace sky {
namespace {

class Part : public Component {};
class Wheel : public Part {};

TEST(GameObject, LookupsOverTheHierarchy) {
    World world;
    GameObject& car = world.CreateGameObject("Car");
    GameObject& axle = world.CreateGameObject("Axle", &car.transform());
    GameObject& hidden = world.CreateGameObject("Spare", &car.transform());
    Wheel* front = axle.AddComponent<Wheel>();
    Wheel* spare = hidden.AddComponent<Wheel>();
    hidden.SetActive(false);

    EXPECT_EQ(car.GetComponent<Wheel>(), nullptr);
    EXPECT_EQ(car.GetComponentInChildren<Part>(), front) << "derived types match";
    EXPECT_EQ(car.GetComponentsInChildren<Wheel>().size(), 1u) << "inactive skipped";
    // Passing true includes inactive objects. The result order is part of the check: Axle was
    // created before Spare, so front comes first.
    EXPECT_EQ(car.GetComponentsInChildren<Wheel>(true), (std::vector<Wheel*>{front, spare}));
    // The search starts at the component's own object, so it finds Axle's transform and not the
    // one of Car.
    EXPECT_EQ(front->GetComponentInParent<Transform>(), &axle.transform());
    EXPECT_EQ(axle.GetComponent<Transform>(), &axle.transform());
}

TEST(GameObject, ActivityCascadesAndLayersStayInRange) {
    World world;
    GameObject& a = world.CreateGameObject("A");
    GameObject& b = world.CreateGameObject("B", &a.transform());
    b.SetActive(false);
    a.SetActive(false);
    // b is switched on under an inactive parent, so its own flag and its effective state differ
    // until a is active again.
    b.SetActive(true);
    EXPECT_TRUE(b.activeSelf());
    EXPECT_FALSE(b.activeInHierarchy());
    a.SetActive(true);
    EXPECT_TRUE(b.activeInHierarchy());

    a.SetLayer(31);
    // Both 32 and -1 are refused with a console message, so the layer stays at 31.
    a.SetLayer(32);
    a.SetLayer(-1);
    EXPECT_EQ(a.layer(), 31);
    EXPECT_TRUE(world.console().Contains("outside 0..31"));
}

TEST(GameObject, AddComponentByRegisteredName) {
    Registry::Get().Register<Part>("CoreTestPart");
    Registry::Get().Register<Part>("CoreTestPart");  // twice is harmless
    World world;
    GameObject& go = world.CreateGameObject("G");
    Component* c = go.AddComponent("CoreTestPart");
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->TypeName(), "CoreTestPart");
    EXPECT_EQ(go.GetComponent("CoreTestPart"), c);
    EXPECT_EQ(go.AddComponent("NoSuchType"), nullptr);
    EXPECT_TRUE(world.console().Contains("NoSuchType"));
}

}  // namespace
}  // namespace sky
