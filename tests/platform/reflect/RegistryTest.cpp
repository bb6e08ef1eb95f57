/*
 * Checks the type registry and the calls made through it by name. The plain tests look up type
 * descriptions, including inherited members, and compare entries by address. The fixture tests use
 * those names on live objects: first by calling operations directly with good and bad arguments,
 * then by firing an event whose listeners came from a scene file and writing it back to JSON.
 */
#include "platform/reflect/Registry.h"

#include "TestComponents.h"

#include <gmock/gmock.h>

namespace sky::test {
namespace {

using ::testing::HasSubstr;

TEST(Registry, FirstRegistrationWinsAndNamesAreSorted) {
    RegisterTestTypes();
    const TypeInfo* probe = Registry::Get().Find("Probe");
    ASSERT_NE(probe, nullptr);
    const size_t fields = probe->fields.size();
    RegisterTestTypes();  // a second call changes nothing
    // Comparing addresses shows that the first entry itself survives a repeated registration, so
    // TypeInfo pointers already held stay usable. The field count below would catch members
    // appended a second time.
    EXPECT_EQ(Registry::Get().Find("Probe"), probe);
    EXPECT_EQ(probe->fields.size(), fields);
    EXPECT_EQ(TypeOf<Probe>(), probe);
    EXPECT_EQ(Registry::Get().Find("NoSuchType"), nullptr);

    auto names = Registry::Get().Names();
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_NE(std::find(names.begin(), names.end(), "LoudProbe"), names.end());
}

TEST(Registry, DerivedTypesSeeTheirBaseMembers) {
    RegisterTestTypes();
    const TypeInfo* loud = Registry::Get().Find("LoudProbe");
    const TypeInfo* probe = Registry::Get().Find("Probe");
    ASSERT_NE(loud, nullptr);
    EXPECT_NE(loud->FindField("volume"), nullptr);
    EXPECT_NE(loud->FindField("count"), nullptr);
    EXPECT_NE(loud->FindOperation("Ping"), nullptr);
    EXPECT_EQ(probe->FindOperation("Shout"), nullptr);
    // IsA runs one way only: a derived type passes as its base, the base never as the derived
    // type.
    EXPECT_TRUE(loud->IsA(*probe));
    EXPECT_FALSE(probe->IsA(*loud));
    EXPECT_EQ(loud->FindOperation("SetInt")->arg, ArgKind::Int);
    EXPECT_EQ(loud->FindOperation("SetTarget")->argType, "GameObject");
}

// CallOperation: every argument kind, int for float, and every refusal.
TEST_F(ReflectTest, CallOperationConvertsArgumentsAndRefusesMistakes) {
    world.scenes().CreateScene("Play");
    GameObject& go = world.CreateGameObject("Hero");
    auto* p = go.AddComponent<LoudProbe>();
    GameObject& target = world.CreateGameObject("Target");

    struct Call {
        const char* component;
        const char* op;
        OpArg arg;
        const char* result;  // the recorded call, or nullptr when refused
    };
    // An empty component name searches the whole object, and "Probe" also finds the LoudProbe, its
    // derived type. Conversion only widens: int 2 reaches SetFloat as 2.000000, but 1.5 for
    // SetInt, "4" for SetInt and 1 for SetBool are refused. A Transform passed to SetTarget stands
    // for its object, and an object passed to SetPeer stands for the Probe on it, which is why
    // Target is refused.
    const Call calls[] = {
        {"", "Ping", {}, "Ping"},
        {"Probe", "SetInt", 4, "SetInt 4"},
        {"LoudProbe", "SetFloat", 2, "SetFloat 2.000000"},
        {"", "SetFloat", 0.5f, "SetFloat 0.500000"},
        {"", "SetBool", true, "SetBool true"},
        {"", "SetText", std::string("go"), "SetText go"},
        {"", "SetTarget", Ref<Object>(&target), "SetTarget Target"},
        {"", "SetTarget", Ref<Object>(&target.transform()), "SetTarget Target"},
        {"", "SetTarget", {}, "SetTarget null"},
        {"", "SetPeer", Ref<Object>(&go), "SetPeer Hero"},
        {"", "Shout", {}, "Shout"},
        {"", "Nope", {}, nullptr},
        {"Ticker", "Ping", {}, nullptr},
        {"NoSuchType", "Ping", {}, nullptr},
        {"", "SetInt", 1.5f, nullptr},
        {"", "SetInt", std::string("4"), nullptr},
        {"", "SetBool", 1, nullptr},
        {"", "Ping", 3, nullptr},
        {"", "SetPeer", Ref<Object>(&target), nullptr},  // Target has no Probe
    };
    for (const Call& c : calls) {
        SCOPED_TRACE(std::string(c.component) + "." + c.op);
        // Both records are emptied before each call, so an accepted call must leave exactly one
        // entry and no error, and a refused one no entry and exactly one error.
        p->calls.clear();
        world.console().Clear();
        bool ok = CallOperation(go, c.component, c.op, c.arg);
        EXPECT_EQ(ok, c.result != nullptr);
        if (c.result) {
            EXPECT_EQ(p->calls, std::vector<std::string>{c.result});
            EXPECT_TRUE(Errors().empty());
        } else {
            EXPECT_TRUE(p->calls.empty());
            EXPECT_EQ(Errors().size(), 1u);
        }
    }

    // A component target, and an object where two components share the operation.
    EXPECT_TRUE(CallOperation(*p, "", "Ping", {}));
    auto* other = go.AddComponent<Other>();
    // The last table row was refused and left its error behind; without this, at(0) would read
    // that one instead of the ambiguity error.
    world.console().Clear();
    EXPECT_FALSE(CallOperation(go, "", "Ping", {}));
    EXPECT_THAT(Errors().at(0), HasSubstr("2 components"));
    // Naming the component settles the ambiguity between LoudProbe and Other, which both offer
    // Ping.
    EXPECT_TRUE(CallOperation(go, "Other", "Ping", {}));
    EXPECT_EQ(other->pings, 1);
}

TEST_F(ReflectTest, SceneEventsFromFilesCallTheirListeners) {
    ASSERT_NE(world.scenes().LoadSceneNow("Fields"), nullptr);
    auto* p = world.Find("Hero")->GetComponent<Probe>();
    ASSERT_EQ(p->onFire.GetPersistentEventCount(), 6u);
    p->onFire.Invoke();
    // The exact vector also fixes the order: listeners run in the order the file lists them.
    EXPECT_EQ(p->calls, (std::vector<std::string>{"Ping", "SetInt 4", "SetFloat 2.000000", "SetBool true", "SetText go",
                                                  "SetTarget Coins"}));
    // Written back in the same form they were read.
    nlohmann::json written = FieldTraits<SceneEvent>::Write(p->onFire, SaveContext());
    EXPECT_EQ(written[1], (nlohmann::json{{"target", "Hero"}, {"component", "Probe"}, {"op", "SetInt"}, {"arg", 4}}));
    // A reference argument is wrapped in an object with the key "ref", which keeps it distinct
    // from a text argument such as "go".
    EXPECT_EQ(written[5]["arg"], (nlohmann::json{{"ref", "Canvas/Coins"}}));
}

}  // namespace
}  // namespace sky::test
