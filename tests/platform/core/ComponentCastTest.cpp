#include "platform/core/ComponentCast.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>

#include <utility>

namespace sky {
namespace {

struct Drawable {
    virtual ~Drawable() = default;
    int layer = 7;
};
class Part : public Component {};
// Drawable comes first, so the Component part does not start where the object does and a cast
// to Drawable must move the pointer.
class Sign : public Drawable, public Part {};
template <int N> class Numbered : public Component {};

TEST(ComponentCast, AnswersAsTheRuntimeCastDoesTheFirstTimeAndAfter) {
    World world;
    GameObject& go = world.CreateGameObject("Street");
    Sign* sign = go.AddComponent<Sign>();
    Component* asComponent = sign;
    for (int pass = 0; pass < 2; ++pass) {  // the second pass answers from the table
        EXPECT_EQ(ComponentCast<Drawable>(asComponent), static_cast<Drawable*>(sign));
        EXPECT_EQ(ComponentCast<Drawable>(asComponent)->layer, 7);
        EXPECT_EQ(ComponentCast<Part>(asComponent), static_cast<Part*>(sign));
        EXPECT_EQ(ComponentCast<Sign>(asComponent), sign);
        EXPECT_EQ(ComponentCast<Numbered<0>>(asComponent), nullptr);
        EXPECT_EQ(ComponentCast<Part>(static_cast<Component*>(nullptr)), nullptr);
    }
    EXPECT_EQ(go.GetComponent<Part>(), static_cast<Part*>(sign));
}

// Enough classes through one table to make it grow several times; every answer stays right.
template <int... N> void AddAll(GameObject& go, std::integer_sequence<int, N...>) { (go.AddComponent<Numbered<N>>(), ...); }
template <int... N> void CheckAll(GameObject& go, std::integer_sequence<int, N...>) {
    for (int pass = 0; pass < 2; ++pass) {
        const bool found[] = {(go.GetComponent<Numbered<N>>() != nullptr)...};
        for (bool f : found) EXPECT_TRUE(f);
        for (const auto& c : go.components()) EXPECT_EQ(ComponentCast<Part>(c.get()), nullptr);
    }
}

TEST(ComponentCast, ManyClassesThroughOneTable) {
    World world;
    GameObject& go = world.CreateGameObject("Crowd");
    AddAll(go, std::make_integer_sequence<int, 60>{});
    CheckAll(go, std::make_integer_sequence<int, 60>{});
    go.AddComponent<Part>();
    EXPECT_NE(go.GetComponent<Part>(), nullptr);
}

}  // namespace
}  // namespace sky
