/*
 * Supplies the component types, the record and the fixture that the reflection tests work on. Each
 * reflected type has a static Reflect that binds names to members, and RegisterTestTypes enters
 * the components in the Registry. The fixture builds a World on the fixture content, registers the
 * types and clears the journal before a test body runs. Lifecycle calls go to that journal, which
 * the components share, while operations leave their trace in the component that received them.
 */
#pragma once
// Components the reflection tests load from fixture files, and a world on the fixture content.
#include "platform/core/World.h"
#include "platform/reflect/Registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sky::test {

enum class Mode { Single, Burst };
}  // namespace sky::test

// The specialization belongs to namespace sky, so sky::test is closed before it and reopened after
// it. The names stand in enumerator order: index 0 is Single, index 1 is Burst.
template <> struct sky::EnumNames<sky::test::Mode> {
    static constexpr const char* names[] = {"Single", "Burst"};
};

namespace sky::test {

// A plain record, not a component: it describes itself through a RecordBuilder and has no entry in
// RegisterTestTypes. Probe holds it both singly and in a vector.
struct Row {
    int level = 0;
    float reward = 0;
    static void Reflect(RecordBuilder<Row>& r) { r.Field("level", &Row::level).Field("reward", &Row::reward); }
};

// Lifecycle and operation calls of every test component, in order.
inline std::vector<std::string>& Journal() {
    // A static inside an inline function is one object for the whole program, so test files
    // including this header share it. It outlives a single test, which is why the fixture clears
    // it.
    static std::vector<std::string> journal;
    return journal;
}

class Ticker : public Component {
public:
    int updates = 0;
    // Updates are counted and kept out of the journal, so running frames does not disturb the
    // expected order of lifecycle entries.
    void Update() override { ++updates; }
    void Awake() override { Journal().push_back("Awake Ticker " + name()); }
    void OnDestroy() override { Journal().push_back("OnDestroy Ticker " + name()); }
    static void Reflect(TypeBuilder<Ticker>&) {}
};

class Probe : public Component {
public:
    int count = 0;
    float speed = 1;
    std::string label;
    bool flag = false;
    Vector3 offset{0, 0, 0};
    Quaternion turn{1, 0, 0, 0};
    Color tint{1, 1, 1, 1};
    Mode mode = Mode::Single;
    Ref<GameObject> other;
    Ref<Probe> peer;
    Ref<Ticker> ticker;
    Ref<Transform> anchor;
    Template spawn;
    std::vector<int> values;
    Row row;
    std::vector<Row> rows;
    std::vector<Ref<GameObject>> list;
    SceneEvent onFire;

    // What the operations received.
    std::vector<std::string> calls;

    void Awake() override { Journal().push_back("Awake Probe " + name()); }
    void OnEnable() override { Journal().push_back("OnEnable Probe " + name()); }
    void OnDestroy() override { Journal().push_back("OnDestroy Probe " + name()); }

    void Ping() { calls.push_back("Ping"); }
    void SetInt(int v) { calls.push_back("SetInt " + std::to_string(v)); }
    // std::to_string writes six decimals, so 1.5 is recorded as "SetFloat 1.500000".
    void SetFloat(float v) { calls.push_back("SetFloat " + std::to_string(v)); }
    void SetBool(bool v) { calls.push_back(std::string("SetBool ") + (v ? "true" : "false")); }
    void SetText(std::string v) { calls.push_back("SetText " + v); }
    // A null argument is recorded as the word "null", so a test can tell a call without a target
    // from no call at all.
    void SetTarget(GameObject* go) { calls.push_back("SetTarget " + (go ? go->name() : std::string("null"))); }
    void SetPeer(Probe* p) { calls.push_back("SetPeer " + (p ? p->name() : std::string("null"))); }

    // The strings are the names that data refers to, so renaming one means changing the fixtures
    // that use it. The calls vector is not bound; it is only the record of what the operations
    // did.
    static void Reflect(TypeBuilder<Probe>& t) {
        t.Field("count", &Probe::count)
            .Field("speed", &Probe::speed)
            .Field("label", &Probe::label)
            .Field("flag", &Probe::flag)
            .Field("offset", &Probe::offset)
            .Field("turn", &Probe::turn)
            .Field("tint", &Probe::tint)
            .Field("mode", &Probe::mode)
            .Field("other", &Probe::other)
            .Field("peer", &Probe::peer)
            .Field("ticker", &Probe::ticker)
            .Field("anchor", &Probe::anchor)
            .Field("spawn", &Probe::spawn)
            .Field("values", &Probe::values)
            .Field("row", &Probe::row)
            .Field("rows", &Probe::rows)
            .Field("list", &Probe::list)
            .Field("onFire", &Probe::onFire)
            .Op("Ping", &Probe::Ping)
            .Op("SetInt", &Probe::SetInt)
            .Op("SetFloat", &Probe::SetFloat)
            .Op("SetBool", &Probe::SetBool)
            .Op("SetText", &Probe::SetText)
            .Op("SetTarget", &Probe::SetTarget)
            .Op("SetPeer", &Probe::SetPeer);
    }
};

// Shares an operation name with Probe, for the "which component?" rules.
class Other : public Component {
public:
    // Counted here and not in a list like Probe's, so a test can see which of the two components
    // took a Ping.
    int pings = 0;
    void Ping() { ++pings; }
    static void Reflect(TypeBuilder<Other>& t) { t.Op("Ping", &Other::Ping); }
};

// Inherits Probe's fields and operations through the registry.
class LoudProbe : public Probe {
public:
    int volume = 11;
    void Shout() { calls.push_back("Shout"); }
    static void Reflect(TypeBuilder<LoudProbe>& t) { t.Field("volume", &LoudProbe::volume).Op("Shout", &LoudProbe::Shout); }
};

// Asks for a scene to be added when it wakes, as a level's environment loader does.
class Asker : public Component {
public:
    std::string scene;
    // The scene name is read here and nowhere else, so the field has to be filled before Awake
    // runs.
    void Awake() override { world().scenes().LoadSceneAsync(scene, LoadSceneMode::Additive); }
    static void Reflect(TypeBuilder<Asker>& t) { t.Field("scene", &Asker::scene); }
};

inline void RegisterTestTypes() {
    Registry& r = Registry::Get();
    r.Register<Ticker>("Ticker");
    r.Register<Probe>("Probe");
    r.Register<Other>("Other");
    // The second type argument names the base. LoudProbe's own Reflect lists just volume and
    // Shout, so the rest has to come from Probe, which is registered first.
    r.Register<LoudProbe, Probe>("LoudProbe");
    r.Register<Asker>("Asker");
}

inline WorldOptions FixtureOptions() {
    WorldOptions o;
    // Adjacent literals are joined by the compiler, so SKYLINE_TEST_DIR must expand to a string
    // literal.
    o.contentRoot = SKYLINE_TEST_DIR "/fixtures/content";
    return o;
}

// A world on the fixture content with the test types registered and the journal cleared.
class ReflectTest : public ::testing::Test {
protected:
    // The world is built before the types are registered, so component types must be looked up no
    // earlier than the test body, when content is loaded.
    ReflectTest() : world(FixtureOptions()) {
        RegisterTestTypes();
        Journal().clear();
        world.console().SetEcho(false);
    }

    size_t ObjectCount() const {
        size_t n = 0;
        // Adds up the objects of every scene in the list: scenes with 3 and 2 objects give 5. The
        // cast is there because this method is const and the scene list is reached through a
        // non-const World; nothing is changed.
        for (const auto& s : const_cast<World&>(world).scenes().scenes()) n += s->objects().size();
        return n;
    }
    std::vector<std::string> Errors() {
        std::vector<std::string> out;
        for (const auto& l : world.console().Lines())
            if (l.level == LogLevel::Error) out.push_back(l.text);
        return out;
    }

    World world;
};

}  // namespace sky::test
