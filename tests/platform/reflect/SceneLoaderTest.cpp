/*
 * Checks that scene files either load completely or fail without a trace. A table of broken files
 * drives one parameterized test, which loads each file in three ways beside a running scene and
 * checks the error text and that the world is unchanged. The other tests load the "Fields" scene
 * and compare field values, references and template overrides with what is expected. One of them
 * also writes an object to JSON, builds it again through staged objects and compares the two
 * documents.
 */
#include "platform/reflect/SceneLoader.h"

#include "TestComponents.h"

#include <gmock/gmock.h>

namespace sky::test {
namespace {

using ::testing::HasSubstr;

struct BadFile {
    const char* scene;
    const char* file;      // the file the error must name
    const char* jsonPath;  // and the JSON path in it
    const char* message;   // part of the reason
};

// Indexes in the paths count from zero, so /objects/1 is the second object of the scene. When the
// mistake sits in a template, as in the BadInTemplate row, the error names the template's file,
// and the path starts at the template's root instead of at /objects. In the last row the slash of
// the key "Body/Gun" appears as ~1.
const BadFile kBadFiles[] = {
    {"BadNotJson", "scenes/BadNotJson.json", "/", "not valid JSON"},
    {"BadUnknownComponent", "scenes/BadUnknownComponent.json", "/objects/1/components/0/type", "unknown component type 'Nope'"},
    {"BadUnknownField", "scenes/BadUnknownField.json", "/objects/1/components/0/fields/nope", "unknown field 'nope'"},
    {"BadUnknownOperation", "scenes/BadUnknownOperation.json", "/objects/1/components/0/fields/onFire/0/op",
     "unknown operation 'Nope'"},
    {"BadUnknownKey", "scenes/BadUnknownKey.json", "/objects/1/colour", "unknown key 'colour'"},
    {"BadUnknownTransformKey", "scenes/BadUnknownTransformKey.json", "/objects/1/transform/postion", "unknown key"},
    {"BadWrongType", "scenes/BadWrongType.json", "/objects/1/components/0/fields/count", "expected an integer"},
    {"BadFraction", "scenes/BadFraction.json", "/objects/1/components/0/fields/count", "expected an integer"},
    {"BadVectorLength", "scenes/BadVectorLength.json", "/objects/1/components/0/fields/offset", "3 numbers"},
    {"BadEnum", "scenes/BadEnum.json", "/objects/1/components/0/fields/mode", "unknown value 'Sideways'"},
    {"BadUnresolved", "scenes/BadUnresolved.json", "/objects/1/components/0/fields/other",
     "unresolved reference 'Missing/Child'"},
    {"BadWrongComponentRef", "scenes/BadWrongComponentRef.json", "/objects/1/components/0/fields/ticker",
     "has no component of the field's type"},
    {"BadMissingTemplate", "scenes/BadMissingTemplate.json", "/objects/1/template", "does not exist"},
    {"BadTemplateEscape", "scenes/BadTemplateEscape.json", "/objects/1/components/0/fields/spawn", "under templates/"},
    {"BadInTemplate", "templates/Broken.json", "/components/0/fields/nope", "unknown field 'nope'"},
    {"BadArgType", "scenes/BadArgType.json", "/objects/1/components/0/fields/onFire/0/arg", "expected an integer"},
    {"BadAmbiguousOperation", "scenes/BadAmbiguousOperation.json", "/objects/1/components/0/fields/onFire/0/target",
     "2 components with operation 'Ping'"},
    {"BadOverride", "scenes/BadOverride.json", "/objects/1/overrides/Body~1Gun/Probe/speed", "expected a number"},
};

// Gives each table row the world and helpers of ReflectTest, with the row itself available through
// GetParam().
class LoaderErrors : public ReflectTest, public ::testing::WithParamInterface<BadFile> {};

// Every bad file fails alone: one error naming file and path, nothing of it left or run, and
// the scene that was already running goes on.
TEST_P(LoaderErrors, FailWithFileAndPathAndLeaveNothing) {
    const BadFile& bad = GetParam();
    // Loaded first so that there is a running scene to protect; the counts and the cleared logs
    // below are taken after it and describe the world that each failure must leave.
    Scene* good = world.scenes().LoadSceneNow("Good");
    ASSERT_NE(good, nullptr);
    auto* ticker = world.Find("Runner")->GetComponent<Ticker>();
    const size_t objectsBefore = ObjectCount();
    const size_t scenesBefore = world.scenes().scenes().size();
    world.console().Clear();
    Journal().clear();

    // Single is the harder case: a successful load would replace "Good", so the old scene may not
    // be given up before the new file has proved sound.
    for (LoadSceneMode mode : {LoadSceneMode::Additive, LoadSceneMode::Single}) {
        SCOPED_TRACE(mode == LoadSceneMode::Single ? "single" : "additive");
        auto op = world.scenes().LoadSceneAsync(bad.scene, mode);
        world.Step(5);
        EXPECT_TRUE(op->isDone);
        EXPECT_TRUE(op->failed);
        // A failed load is done, yet its progress stays below 1, so code that waits for a load
        // must watch isDone and not wait for full progress.
        EXPECT_LT(op->progress, 1.0f);
    }
    EXPECT_EQ(world.scenes().LoadSceneNow(bad.scene, LoadSceneMode::Additive), nullptr);

    std::vector<std::string> errors = Errors();
    // One error for each attempt: the additive and the single asynchronous load, and the immediate
    // one.
    ASSERT_EQ(errors.size(), 3u);
    for (const auto& e : errors) {
        EXPECT_THAT(e, HasSubstr(std::string(bad.file) + ": " + bad.jsonPath + ": ")) << e;
        EXPECT_THAT(e, HasSubstr(bad.message)) << e;
    }
    // GoogleTest evaluates the streamed message only when the check fails, so front() is not
    // called on an empty journal.
    EXPECT_TRUE(Journal().empty()) << "a component of the bad file ran: " << Journal().front();
    EXPECT_EQ(ObjectCount(), objectsBefore);
    EXPECT_EQ(world.scenes().scenes().size(), scenesBefore);
    EXPECT_EQ(world.scenes().GetActiveScene(), good);
    int updates = ticker->updates;
    // Exactly one update per step shows that the old scene neither stopped nor ran twice.
    world.Step(2);
    EXPECT_EQ(ticker->updates, updates + 2);
}

// The scene name becomes the test name's suffix, so each row needs a unique one made of letters,
// digits and underscores only.
INSTANTIATE_TEST_SUITE_P(EveryKind, LoaderErrors, ::testing::ValuesIn(kBadFiles),
                         [](const auto& info) { return std::string(info.param.scene); });

TEST_F(ReflectTest, FieldsOfEveryKindLoad) {
    ASSERT_NE(world.scenes().LoadSceneNow("Fields"), nullptr) << world.console().Lines().back().text;
    GameObject* canvas = world.Find("Canvas");
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->layer(), 5);
    EXPECT_EQ(canvas->tag(), "UI");
    EXPECT_NEAR(glm::distance(canvas->transform().localPosition(), Vector3(1, 2, 3)), 0, 1e-5);
    EXPECT_NEAR(canvas->transform().localEulerAngles().y, 90, 1e-3);
    EXPECT_EQ(canvas->transform().localScale(), Vector3(2, 2, 2));
    GameObject* coins = canvas->transform().Find("Coins") ? &canvas->transform().Find("Coins")->gameObject() : nullptr;
    ASSERT_NE(coins, nullptr);
    EXPECT_FALSE(coins->activeSelf());
    EXPECT_FALSE(coins->GetComponent<Ticker>()->enabled());

    auto* p = world.Find("Hero")->GetComponent<Probe>();
    EXPECT_EQ(p->count, -3);
    EXPECT_FLOAT_EQ(p->speed, 2);
    EXPECT_EQ(p->label, "hi");
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->offset, Vector3(1, 2, 3));
    EXPECT_EQ(p->turn, Quaternion(1, 0, 0, 0));
    EXPECT_FLOAT_EQ(p->tint.r, 1);
    EXPECT_FLOAT_EQ(p->tint.g, 0);
    // 128/255 is about 0.502, and the tolerance of 1e-6 tells it from 0.5, so the alpha must come
    // from the exact 8-bit value.
    EXPECT_NEAR(p->tint.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(p->mode, Mode::Burst);
    // Coins is inactive and its Ticker disabled, as checked above; references to both must resolve
    // all the same.
    EXPECT_EQ(p->other.Get(), coins);
    EXPECT_EQ(p->ticker.Get(), coins->GetComponent<Ticker>());
    EXPECT_EQ(p->anchor.Get(), &canvas->transform());
    EXPECT_EQ(p->spawn.path, "templates/Bullet.json");
    EXPECT_EQ(p->values, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(p->row.level, 4);
    EXPECT_FLOAT_EQ(p->row.reward, 2.5f);
    // The null in the middle keeps its place, so the entries after it do not shift.
    ASSERT_EQ(p->list.size(), 3u);
    EXPECT_EQ(p->list[0].Get(), canvas);
    EXPECT_EQ(p->list[1].Get(), nullptr);
    EXPECT_EQ(p->list[2].Get(), &p->gameObject());
}

TEST_F(ReflectTest, TemplateInstanceTakesOverridesAndKeepsItsOwnReferences) {
    ASSERT_NE(world.scenes().LoadSceneNow("Fields"), nullptr);
    GameObject* enemy = world.Find("Enemy (1)");
    ASSERT_NE(enemy, nullptr);
    EXPECT_EQ(enemy->tag(), "Enemy");  // from the template
    EXPECT_EQ(enemy->transform().localPosition(), Vector3(5, 0, 0));
    Transform* gunT = enemy->transform().Find("Body/Gun");
    ASSERT_NE(gunT, nullptr);
    auto* root = enemy->GetComponent<Probe>();
    auto* gun = gunT->gameObject().GetComponent<Probe>();
    EXPECT_EQ(root->label, "enemy");
    // References written in the template are looked up within the instance, while the override
    // further down comes from the scene and is looked up there. Mixing the two scopes would bind
    // the gun to the wrong object or to none.
    EXPECT_EQ(root->other.Get(), &gunT->gameObject());  // "Body/Gun" inside the template
    EXPECT_EQ(gun->other.Get(), enemy);                 // "." is the instance root
    EXPECT_FLOAT_EQ(gun->speed, 3);                     // overridden by the scene
    EXPECT_EQ(gun->peer.Get(), world.Find("Hero")->GetComponent<Probe>());  // scene path in an override
}

TEST_F(ReflectTest, SerializedObjectBuildsBackToTheSameDocument) {
    ASSERT_NE(world.scenes().LoadSceneNow("Fields"), nullptr);
    GameObject* enemy = world.Find("Enemy (1)");
    auto* gun = enemy->transform().Find("Body/Gun")->gameObject().GetComponent<Probe>();
    // Outside the subtree: written as an absolute scene path, which no file can resolve.
    EXPECT_EQ(SerializeObject(*enemy)["children"][0]["children"][0]["components"][0]["fields"]["peer"], "/Hero");
    // Cleared before the document is taken, because BuildTemplate could not resolve a path that
    // leads out of the subtree.
    gun->peer.Reset();

    nlohmann::json doc = SerializeObject(*enemy);
    EXPECT_EQ(doc["components"][0]["fields"]["other"], "Body/Gun");
    EXPECT_EQ(doc["children"][0]["children"][0]["components"][0]["fields"]["other"], ".");

    // Building has two stages: the objects are first staged outside any scene, and Activate then
    // puts them into the given scene and returns their root.
    StagedObjects staged = BuildTemplate(world, doc, "copy");
    ASSERT_FALSE(staged.empty());
    GameObject* copy = staged.Activate(*world.scenes().GetActiveScene());
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, enemy);
    nlohmann::json again = SerializeObject(*copy);
    EXPECT_EQ(again, doc);
    // The path "Body/Gun" is relative to the root, so the copy finds its own gun and not the one
    // of the enemy it was written from.
    EXPECT_EQ(copy->GetComponent<Probe>()->other.Get(), &copy->transform().Find("Body/Gun")->gameObject());
}

TEST_F(ReflectTest, ReadJsonFileNamesTheFile) {
    try {
        // The first argument is the path to open, the second the name to report; the error must
        // carry the short name and not the path on disk.
        ReadJsonFile(SKYLINE_TEST_DIR "/fixtures/content/scenes/Missing.json", "scenes/Missing.json");
        FAIL() << "no error";
    } catch (const LoadError& e) {
        EXPECT_EQ(e.file(), "scenes/Missing.json");
        EXPECT_THAT(e.what(), HasSubstr("scenes/Missing.json: /: cannot read"));
    }
}

}  // namespace
}  // namespace sky::test
