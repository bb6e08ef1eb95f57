/*
 * Checks how world position, rotation and scale come from the local values along a chain of
 * parents, and how re-parenting, activity, versions and change reports follow that chain. The
 * fixture gives each test its own world holding a child under a parent. Tests change one link,
 * then read the far end, mostly comparing within a tolerance because the values pass through
 * trigonometry. The later tests cover remembered world values and watches, where a missed change
 * would otherwise go unnoticed.
 */
#include "platform/core/Transform.h"

#include "platform/core/World.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace sky {
namespace {

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Same rotation (q and -q are the same turn).
void ExpectSameRotation(const Quaternion& a, const Quaternion& b) { EXPECT_LT(Quat::Angle(a, b), 0.05f); }

class TransformTest : public ::testing::Test {
protected:
    // The order of these members matters: both transforms are created from the world, and the
    // child needs the parent's address. They are references into objects the world holds, so they
    // are usable only while it lives.
    World world;
    Transform& parent = world.CreateGameObject("Parent").transform();
    Transform& child = world.CreateGameObject("Child", &parent).transform();
};

TEST_F(TransformTest, EulerRoundTripAndAxes) {
    const Vector3 cases[] = {{0, 0, 0}, {30, 0, 0}, {0, 90, 0}, {0, 0, 45}, {10, 200, 300}, {350, 45, 10}};
    for (const Vector3& e : cases) {
        parent.SetEulerAngles(e);
        // Different Euler triples can describe one turn, so the angles read back are compared as
        // rotations and not number by number. Their range is checked apart: each must lie in [0,
        // 360), so 350 may not come back as -10.
        ExpectSameRotation(Quat::Euler(parent.eulerAngles()), Quat::Euler(e));
        Vector3 back = parent.eulerAngles();
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
    }
    parent.SetEulerAngles({0, 90, 0});
    ExpectNear(parent.forward(), Vec3::Right);  // yaw +90 turns forward to the right
    ExpectNear(parent.right(), Vec3::Back);
    parent.SetEulerAngles({90, 0, 0});
    ExpectNear(parent.forward(), Vec3::Down);  // pitch +90 looks down
}

TEST_F(TransformTest, LookAtFacesTheTargetWithUpKept) {
    parent.SetPosition({1, 2, 3});
    // The target minus the position gives the direction: (1, 2, 13) - (1, 2, 3) = (0, 0, 10),
    // straight forward. The next target gives (-5, 0, 0), which is left.
    parent.LookAt(Vector3(1, 2, 13));
    ExpectNear(parent.forward(), Vec3::Forward);
    parent.LookAt(Vector3(-4, 2, 3));
    ExpectNear(parent.forward(), Vec3::Left);
    ExpectNear(parent.up(), Vec3::Up);
    // The direction (0, 10, 0) is parallel to the world's up axis, which therefore can't settle
    // the roll. Another up hint is passed for this case.
    parent.LookAt(Vector3(1, 12, 3), Vec3::Forward);
    ExpectNear(parent.forward(), Vec3::Up);
    Quaternion before = parent.rotation();
    parent.LookAt(parent.position());
    ExpectSameRotation(parent.rotation(), before);  // no direction: unchanged
}

TEST_F(TransformTest, PointsAndDirectionsThroughTheChain) {
    parent.SetPosition({10, 0, 0});
    parent.SetEulerAngles({0, 90, 0});
    parent.SetLocalScale({2, 2, 2});
    child.SetLocalPosition({0, 0, 1});
    // Scale comes first, then rotation, then translation: (0, 0, 1) doubles to (0, 0, 2), yaw 90
    // turns it to (2, 0, 0), and the parent's position makes it (12, 0, 0).
    ExpectNear(child.position(), {12, 0, 0});
    ExpectNear(parent.TransformPoint({0, 0, 1}), {12, 0, 0});
    ExpectNear(parent.InverseTransformPoint({12, 0, 0}), {0, 0, 1});
    ExpectNear(parent.TransformDirection(Vec3::Forward), Vec3::Right);  // directions ignore scale
    // A vector takes scale and rotation but no translation, which sets it apart from both a point
    // and a direction.
    ExpectNear(parent.TransformVector(Vec3::Forward), {2, 0, 0});
    ExpectNear(parent.InverseTransformVector({2, 0, 0}), Vec3::Forward);
    ExpectNear(parent.InverseTransformDirection(Vec3::Right), Vec3::Forward);
    // The w of 1 makes the matrix apply its translation; with 0 the child's origin would stay at
    // zero.
    Vector4 m = child.localToWorldMatrix() * Vector4(0, 0, 0, 1);
    ExpectNear(Vector3(m), child.position());
    Vector4 back = child.worldToLocalMatrix() * Vector4(child.position(), 1);
    ExpectNear(Vector3(back), Vec3::Zero);
    child.SetPosition({10, 5, 0});
    // Setting a world position solves for the local one: the offset from the parent is (0, 5, 0),
    // yaw leaves y alone, and dividing by the scale of 2 gives 2.5.
    ExpectNear(child.localPosition(), {0, 2.5f, 0});
}

TEST_F(TransformTest, ReparentingKeepsWorldPoseUnlessAsked) {
    Transform& other = world.CreateGameObject("Other").transform();
    other.SetPosition({0, 5, 0});
    other.SetEulerAngles({0, 45, 0});
    parent.SetPosition({3, 0, 0});
    child.SetLocalPosition({1, 1, 1});
    Vector3 pos = child.position();
    Quaternion rot = child.rotation();

    // By default the local values are recomputed under the new parent so that the world pose stays
    // put. The child lists of both parents must change along with the link.
    child.SetParent(&other);
    ExpectNear(child.position(), pos);
    ExpectSameRotation(child.rotation(), rot);
    EXPECT_EQ(child.parent(), &other);
    EXPECT_EQ(parent.childCount(), 0);
    EXPECT_EQ(other.GetChild(0), &child);

    child.SetParent(&parent, false);
    ExpectNear(child.localPosition(), other.InverseTransformPoint(pos));  // local values kept

    child.SetParent(nullptr);
    EXPECT_EQ(child.parent(), nullptr);
    // The child still had its local position from under `other`, now read through `parent`.
    // Becoming a root keeps the world position which that gave.
    ExpectNear(child.position(), parent.TransformPoint(other.InverseTransformPoint(pos)));
}

TEST_F(TransformTest, RefusesCyclesAndFindsByPath) {
    Transform& grandchild = world.CreateGameObject("Hand", &child).transform();
    // Hanging the parent under its own grandchild would close a loop, and walks up the chain would
    // never end. The call is refused with a console message and the parent stays a root.
    parent.SetParent(&grandchild);
    EXPECT_EQ(parent.parent(), nullptr);
    EXPECT_TRUE(world.console().Contains("descendants"));
    parent.SetParent(&parent);
    EXPECT_EQ(parent.parent(), nullptr);

    EXPECT_EQ(parent.Find("Child/Hand"), &grandchild);
    EXPECT_EQ(parent.Find("Hand"), nullptr) << "direct children only";
    EXPECT_TRUE(grandchild.IsChildOf(parent));
    EXPECT_FALSE(parent.IsChildOf(grandchild));
    EXPECT_EQ(&grandchild.root(), &parent);
}

TEST_F(TransformTest, ReparentingUpdatesActivity) {
    Transform& off = world.CreateGameObject("Off").transform();
    off.gameObject().SetActive(false);
    child.SetParent(&off);
    // The child was never switched off itself; its activity in the hierarchy follows from its
    // ancestors and is worked out anew on each move.
    EXPECT_FALSE(child.gameObject().activeInHierarchy());
    child.SetParent(&parent);
    EXPECT_TRUE(child.gameObject().activeInHierarchy());
}

TEST_F(TransformTest, VersionGrowsWithEveryChangeInTheChain) {
    uint64_t v0 = child.version();
    parent.SetPosition({1, 0, 0});
    uint64_t v1 = child.version();
    EXPECT_GT(v1, v0) << "moving the parent moves the child";
    Transform& fresh = world.CreateGameObject("Fresh").transform();
    child.SetParent(&fresh);
    // The new parent has not been moved since its creation, so its own count may be behind the old
    // parent's. The child's version must still rise, or a reader that compares versions would miss
    // the move.
    EXPECT_GT(child.version(), v1) << "re-parenting under an older transform never goes back";
}

// World values are remembered between reads: every change of the transform, of an ancestor or
// of the chain itself must show in the next read, equal to a fresh walk up the chain.
TEST_F(TransformTest, WorldValuesFollowEveryChangeUpTheChain) {
    Transform& grandparent = world.CreateGameObject("Grandparent").transform();
    parent.SetParent(&grandparent);
    child.SetLocalPosition({0, 0, 2});
    Transform& other = world.CreateGameObject("Other").transform();
    other.SetPosition({-5, 1, 0});
    struct Change {
        const char* name;
        std::function<void()> apply;
    };
    // The changes build on each other and must stay in this order: moving `other` reaches the
    // child only because the step before put the parent under it.
    const Change changes[] = {
        {"parent moves", [&] { parent.SetLocalPosition({1, 2, 3}); }},
        {"grandparent turns", [&] { grandparent.SetLocalRotation(Quat::Euler({0, 90, 0})); }},
        {"grandparent scales", [&] { grandparent.SetLocalScale({2, 2, 2}); }},
        {"child moves itself", [&] { child.SetLocalPosition({0, 1, 2}); }},
        {"parent re-parented", [&] { parent.SetParent(&other, false); }},
        {"new grandparent moves", [&] { other.Translate({0, 0, 4}, Space::World); }},
        {"parent becomes a root", [&] { parent.SetParent(nullptr, false); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        (void)child.position(), (void)child.rotation(), (void)child.lossyScale();
        // The reads just above fill the remembered values, so a change that failed to invalidate
        // them would show up below as a stale result.
        c.apply();
        Quaternion rotation = child.localRotation();
        Vector3 scale = child.localScale();
        for (const Transform* t = child.parent(); t; t = t->parent()) {
            // An ancestor's rotation goes on the left, because it turns the result of everything
            // beneath it.
            rotation = t->localRotation() * rotation;
            scale *= t->localScale();
        }
        EXPECT_EQ(child.position(), child.parent()->TransformPoint(child.localPosition()));
        EXPECT_EQ(child.rotation(), rotation);
        EXPECT_EQ(child.lossyScale(), scale);
    }
}

// Records which transforms the world reports as changed.
class ChangeLog final : public Subsystem {
public:
    explicit ChangeLog(World&) {}
    std::vector<const Transform*> changed;
    void OnTransformChanged(Transform& t) override { changed.push_back(&t); }
};

TEST_F(TransformTest, WatchedSubtreesReportChangesOfThemselvesAndTheirAncestors) {
    auto& log = world.System<ChangeLog>();
    Transform& other = world.CreateGameObject("Other").transform();
    // Hands out the reports since the last call and empties the log, so each check sees only its
    // own changes.
    auto changes = [&] {
        auto out = log.changed;
        log.changed.clear();
        return out;
    };
    parent.SetPosition({1, 0, 0});
    EXPECT_TRUE(changes().empty()) << "nothing watched";
    // Watches are counted: two calls here need two removals before the reports stop.
    child.AddWatch();
    child.AddWatch();
    parent.SetPosition({2, 0, 0});
    child.SetLocalPosition({0, 1, 0});
    other.SetPosition({3, 0, 0});
    child.gameObject().SetLayer(4);
    // The second child entry comes from the layer change, which is reported although the pose is
    // the same. `other` has nothing watched beneath it and stays silent.
    EXPECT_EQ(changes(), (std::vector<const Transform*>{&parent, &child, &child}));
    child.SetParent(&other);  // the old parent is touched by the move, then the new chain counts
    // Drains what the re-parenting itself reported without checking how many entries there were.
    changes();
    parent.SetPosition({5, 0, 0});
    other.SetPosition({6, 0, 0});
    // The watch went along with the child, so its new ancestor reports and its former one no
    // longer does.
    EXPECT_EQ(changes(), (std::vector<const Transform*>{&other}));
    child.RemoveWatch();
    other.SetPosition({7, 0, 0});
    EXPECT_EQ(changes().size(), 1u) << "one watch left";
    child.RemoveWatch();
    other.SetPosition({8, 0, 0});
    child.SetPosition({1, 1, 1});
    EXPECT_TRUE(changes().empty());
}

TEST_F(TransformTest, RotateInSelfAndWorldSpace) {
    parent.SetEulerAngles({0, 90, 0});
    child.SetLocalRotation(Quat::Identity());
    child.Rotate(Vector3(90, 0, 0), Space::Self);
    ExpectNear(child.forward(), Vec3::Down);
    child.SetLocalRotation(Quat::Identity());
    child.Rotate(Vec3::Right, 90, Space::World);  // about world X: forward (+X) is unaffected
    ExpectNear(child.forward(), Vec3::Right);
    parent.SetRotation(Quat::Identity());
    parent.SetPosition({1, 0, 0});
    parent.RotateAround(Vec3::Zero, Vec3::Up, 90);
    // The orbit takes +X to -Z, so (1, 0, 0) becomes (0, 0, -1). The transform turns by the same
    // 90 degrees, which is why the self-space step below goes along +X.
    ExpectNear(parent.position(), {0, 0, -1});
    parent.Translate(Vec3::Forward);
    ExpectNear(parent.position(), {1, 0, -1});  // self space follows the rotation
}

}  // namespace
}  // namespace sky
