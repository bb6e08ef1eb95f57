/*
 * Checks copying a live object tree and building one from a template file. The fixture makes a
 * two-level tree whose references point both inside and outside it; two tests copy that tree and
 * compare the copy's references, listeners, journal and placement with the source. The last test
 * builds from a template path, then tries four bad paths and expects from each a null result and a
 * single error, with the object count unchanged at the end.
 */
#include "TestComponents.h"

#include <gmock/gmock.h>

namespace sky::test {
namespace {

using ::testing::UnorderedElementsAre;
using ::testing::HasSubstr;

// A live "Turret" with a child "Barrel": references inside the subtree and outside it.
class InstantiateTest : public ReflectTest {
protected:
    InstantiateTest() {
        world.scenes().CreateScene("Play");
        outside = &world.CreateGameObject("Outside");
        outsideProbe = outside->AddComponent<Probe>();
        turret = &world.CreateGameObject("Turret");
        barrel = &world.CreateGameObject("Barrel", &turret->transform());
        barrel->transform().SetLocalPosition({0, 1, 0});
        root = turret->AddComponent<Probe>();
        child = barrel->AddComponent<Probe>();
        root->count = 5;
        root->other.Reset(barrel);    // inside
        root->peer.Reset(outsideProbe);  // outside
        root->anchor.Reset(&turret->transform());
        // Points upward, from the child to a component on its parent, while root->other points
        // down; a copy has to remap both directions.
        child->peer.Reset(root);
        // One listener holds two references: the target lies inside the subtree and must move to
        // the copy, the argument lies outside and must stay.
        root->onFire.AddPersistentListener({Ref<Object>(barrel), "Probe", "SetTarget", Ref<Object>(outside)});
        root->onFire.AddPersistentListener({Ref<Object>(outside), "Probe", "Ping", {}});
        // Drops whatever building the tree recorded, so the exact journal match in the copy test
        // sees only what Instantiate caused.
        Journal().clear();
    }
    GameObject* outside = nullptr;
    Probe* outsideProbe = nullptr;
    GameObject* turret = nullptr;
    GameObject* barrel = nullptr;
    Probe* root = nullptr;
    Probe* child = nullptr;
};

TEST_F(InstantiateTest, CopyPointsInsideAtCopiesAndOutsideAtOriginals) {
    GameObject* copy = world.Instantiate(*turret);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, turret);
    GameObject* copyBarrel = &copy->transform().GetChild(0)->gameObject();
    auto* p = copy->GetComponent<Probe>();
    auto* c = copyBarrel->GetComponent<Probe>();
    EXPECT_EQ(p->count, 5);
    EXPECT_EQ(p->other.Get(), copyBarrel);
    EXPECT_EQ(p->anchor.Get(), &copy->transform());
    EXPECT_EQ(p->peer.Get(), outsideProbe);
    EXPECT_EQ(c->peer.Get(), p);
    EXPECT_EQ(copyBarrel->transform().localPosition(), Vector3(0, 1, 0));

    const auto& listeners = p->onFire.persistentListeners();
    ASSERT_EQ(listeners.size(), 2u);
    EXPECT_EQ(listeners[0].target.Get(), copyBarrel);
    EXPECT_EQ(std::get<Ref<Object>>(listeners[0].argument).Get(), outside);
    EXPECT_EQ(listeners[1].target.Get(), outside);

    // Live at once: Awake and OnEnable ran during the call.
    EXPECT_THAT(Journal(), UnorderedElementsAre("Awake Probe Turret", "OnEnable Probe Turret", "Awake Probe Barrel",
                                       "OnEnable Probe Barrel"));
    // The originals are untouched.
    EXPECT_EQ(root->other.Get(), barrel);
}

TEST_F(InstantiateTest, PositionRotationAndParentAreWorldValues) {
    GameObject& holder = world.CreateGameObject("Holder");
    holder.transform().SetPosition({10, 0, 0});
    holder.transform().SetRotation(Quat::Euler(0, 90, 0));
    // The holder stands at (10, 0, 0) with a quarter turn, so world and local readings differ.
    // Taken as local values, these arguments would leave the copy about 11 units from the holder
    // and turned 180 degrees, instead of 5 units away and turned 90.
    GameObject* copy = world.Instantiate(*turret, Vector3(10, 0, 5), Quat::Euler(0, 90, 0), &holder.transform());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->transform().parent(), &holder.transform());
    EXPECT_NEAR(glm::distance(copy->transform().position(), Vector3(10, 0, 5)), 0, 1e-4);
    EXPECT_NEAR(Quat::Angle(copy->transform().rotation(), Quat::Euler(0, 90, 0)), 0, 1e-2);
    EXPECT_EQ(&copy->scene(), &holder.scene());
}

TEST_F(ReflectTest, TemplateInstantiateAndItsErrors) {
    world.scenes().CreateScene("Play");
    GameObject* bullet = world.Instantiate(Template{"templates/Bullet.json"}, Vector3(1, 2, 3), Quat::Identity());
    ASSERT_NE(bullet, nullptr);
    EXPECT_EQ(bullet->name(), "Bullet");
    EXPECT_EQ(bullet->GetComponent<Probe>()->count, 7);
    EXPECT_EQ(bullet->transform().position(), Vector3(1, 2, 3));
    EXPECT_TRUE(bullet->isLive());

    // Counted after the bullet was made, so the final comparison covers the failed calls alone.
    const size_t before = ObjectCount();
    for (const char* path : {"templates/Nope.json", "../scenes/Good.json", "templates/Broken.json", ""}) {
        SCOPED_TRACE(path);
        // Cleared in each pass, so one error per path can be demanded, and the check after the
        // loop reads the error of the last path.
        world.console().Clear();
        EXPECT_EQ(world.Instantiate(Template{path}), nullptr);
        ASSERT_EQ(Errors().size(), 1u);
    }
    EXPECT_THAT(Errors()[0], HasSubstr("empty"));
    EXPECT_EQ(ObjectCount(), before);
}

}  // namespace
}  // namespace sky::test
