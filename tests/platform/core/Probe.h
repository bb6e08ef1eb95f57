#pragma once
// Test doubles shared by the core tests: a component that records its lifecycle calls.
#include "platform/core/World.h"

#include <string>
#include <vector>

namespace sky::test {

// Callbacks in order, as "<object>.<callback>".
using Journal = std::vector<std::string>;

class Probe : public Component {
public:
    // Probes made while this is set write to it (Awake runs inside AddComponent).
    static inline Journal* defaultJournal = nullptr;
    Journal* journal = defaultJournal;
    bool throwInUpdate = false;
    Ref<Transform> target;  // read in Update when readTarget is set
    bool readTarget = false;
    int updates = 0;

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        ++updates;
        Note("Update");
        if (throwInUpdate) throw std::runtime_error("boom");
        if (readTarget) (void)target->position();
    }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    void Note(const char* what) {
        if (journal) journal->push_back(name() + "." + what);
    }
};

inline Probe& AddProbe(GameObject& go, Journal& journal) {
    Probe::defaultJournal = &journal;
    Probe* p = go.AddComponent<Probe>();
    Probe::defaultJournal = nullptr;
    return *p;
}

}  // namespace sky::test
