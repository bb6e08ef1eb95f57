/*
 * Builds a fresh world for each test and gives it bodies, time and a way to observe callbacks.
 * SetUp registers the component types, creates the world and borrows its physics system; the
 * builders then go through Object, which creates and places a game object before colliders and
 * bodies are added. Tests attach a probe, advance time with Steps and compare the recorded
 * strings. A derived fixture must call the base SetUp before it uses any builder.
 */
#pragma once
// Shared fixture of the physics tests: a World with the physics module registered, builders
// for common bodies, and a component that records the physics callbacks it receives.
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/reflect/Registry.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace sky::test {

// Records callbacks as "<event> <other object>", e.g. "TriggerEnter Ball".
class PhysicsProbe : public Component {
public:
    std::vector<std::string> events;
    // Held by value so a test can inspect contacts long after the callback has returned.
    std::vector<Collision> collisions;  // copies of the enter collisions
    // Off by default, because a lasting overlap would add an entry on every step and break
    // comparisons of whole event lists.
    bool recordStay = false;
    void OnTriggerEnter(Collider& o) override { events.push_back("TriggerEnter " + o.gameObject().name()); }
    void OnTriggerStay(Collider& o) override {
        if (recordStay) events.push_back("TriggerStay " + o.gameObject().name());
    }
    void OnTriggerExit(Collider& o) override { events.push_back("TriggerExit " + o.gameObject().name()); }
    void OnCollisionEnter(const Collision& c) override {
        events.push_back("CollisionEnter " + c.gameObject()->name());
        collisions.push_back(c);
    }
    void OnCollisionStay(const Collision& c) override {
        if (recordStay) events.push_back("CollisionStay " + c.gameObject()->name());
    }
    void OnCollisionExit(const Collision& c) override { events.push_back("CollisionExit " + c.gameObject()->name()); }
    // Matches the whole string, so "CollisionEnter Ball" does not count "CollisionEnter Ball1".
    int Count(const std::string& e) const { return static_cast<int>(std::count(events.begin(), events.end(), e)); }
};

inline int CountErrors(const Console& console) {
    int n = 0;
    for (const LogLine& l : console.Lines()) n += l.level == LogLevel::Error;
    return n;
}

class PhysicsTest : public ::testing::Test {
protected:
    static WorldOptions Options() { return QuietFixtureWorldOptions(); }
    void SetUp() override {
        // Runs for every test against the one shared registry, which relies on repeated
        // registration changing nothing.
        RegisterPhysicsModule(Registry::Get());
        world = std::make_unique<World>(Options());
        physics = &world->System<PhysicsWorld>();
    }
    // The world owns the physics system, so the physics pointer must not be used after this.
    void TearDown() override { world.reset(); }

    GameObject& Object(const std::string& name, const Vector3& position = Vector3(0), Transform* parent = nullptr) {
        GameObject& go = world->CreateGameObject(name, parent);
        // Sets the world position, even under a parent: a child placed at (0, 10, 1) below a
        // parent at (0, 10, 0) ends up 1 m away from it, not at y = 20.
        go.transform().SetPosition(position);
        return go;
    }
    BoxCollider& Box(const std::string& name, const Vector3& position, const Vector3& size, int layer = 0) {
        GameObject& go = Object(name, position);
        go.SetLayer(layer);
        auto* b = go.AddComponent<BoxCollider>();
        b->SetSize(size);
        return *b;
    }
    // A 40 x 1 x 40 m floor whose top is at y = 0.
    BoxCollider& Ground() { return Box("Ground", {0, -0.5f, 0}, {40, 1, 40}); }
    // Returns the body rather than the collider; it is dynamic until a test makes it kinematic.
    Rigidbody& Ball(const std::string& name, const Vector3& position, float radius = 0.5f) {
        GameObject& go = Object(name, position);
        go.AddComponent<SphereCollider>()->SetRadius(radius);
        return *go.AddComponent<Rigidbody>();
    }
    PhysicsProbe& Probe(GameObject& go) { return *go.AddComponent<PhysicsProbe>(); }

    // Fixed steps of 0.02 s (one per frame).
    void Steps(int n) {
        for (int i = 0; i < n; ++i) world->Frame(0.02f);
    }

    std::unique_ptr<World> world;
    PhysicsWorld* physics = nullptr;
};

}  // namespace sky::test
