/*
 * Gives tests a component whose operations leave their result in a field, so a call made by name
 * can be checked by reading that field; one operation throws instead. Reflect ties names to
 * members, and RegisterProbe hands the type to the shared registry.
 */
#pragma once
// A test component with one field and one operation of each kind the console converts.
#include "platform/core/World.h"
#include "platform/reflect/Registry.h"

#include <stdexcept>
#include <string>

namespace sky::test {

class Probe : public Component {
public:
    int count = 0;
    // Starts at 1 because Scale multiplies: Scale(2) then Scale(3) leaves 6, while from 0 it would
    // stay 0.
    float speed = 1;
    std::string label;
    Vector3 offset{0, 0, 0};
    bool armed = false;
    Ref<GameObject> target;
    Ref<Probe> partner;
    int updates = 0;

    void Update() override { ++updates; }
    void Bump() { ++count; }
    void Add(int n) { count += n; }
    void Scale(float f) { speed *= f; }
    void Rename(std::string s) { label = std::move(s); }
    void Arm(bool on) { armed = on; }
    void Aim(GameObject* go) { target.Reset(go); }
    void Pair(Probe* p) { partner.Reset(p); }
    void Explode() { throw std::runtime_error("boom"); }

    // The strings are separate from the C++ identifiers, so renaming a member does not change its
    // reflected name.
    static void Reflect(TypeBuilder<Probe>& t) {
        t.Field("count", &Probe::count)
            .Field("speed", &Probe::speed)
            .Field("label", &Probe::label)
            .Field("offset", &Probe::offset)
            .Field("armed", &Probe::armed)
            .Field("target", &Probe::target)
            .Field("partner", &Probe::partner)
            .Field("updates", &Probe::updates)
            .Op("Bump", &Probe::Bump)
            .Op("Add", &Probe::Add)
            .Op("Scale", &Probe::Scale)
            .Op("Rename", &Probe::Rename)
            .Op("Arm", &Probe::Arm)
            .Op("Aim", &Probe::Aim)
            .Op("Pair", &Probe::Pair)
            .Op("Explode", &Probe::Explode);
    }
};

inline void RegisterProbe() { Registry::Get().Register<Probe>("Probe"); }

}  // namespace sky::test
