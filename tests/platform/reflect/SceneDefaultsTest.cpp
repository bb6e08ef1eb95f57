#include "platform/reflect/SceneDefaults.h"

#include "platform/reflect/JsonReader.h"

#include "TestComponents.h"

#include <gmock/gmock.h>

namespace sky::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

class SceneDefaultsTest : public ReflectTest {
protected:
    std::vector<std::string> Defaults(const json& doc) { return FindDefaultMembers(world, doc, "scenes/Test.json"); }

    // Whether one Probe field value restates the Probe default (a second field that is never a
    // default keeps "fields" itself in the file).
    bool FieldIsDefault(const std::string& field, const json& value) {
        json probe = {{"type", "Probe"}, {"fields", {{field, value}, {"label", "kept"}}}};
        json doc = json::parse(R"({ "objects": [ { "name": "Runner", "components": [ { "type": "Ticker" } ] },
                                                 { "name": "P", "components": [] } ] })");
        doc["objects"][1]["components"].push_back(probe);
        std::vector<std::string> found = Defaults(doc);
        return found == std::vector<std::string>{"/objects/1/components/0/fields/" + field};
    }
};

struct FieldCase {
    const char* field;
    json value;
    bool isDefault;
};

// The comparison goes through each field's own reading, so every spelling of the default
// counts and anything the loader would store differently does not.
TEST_F(SceneDefaultsTest, FieldValuesCountAsDefaultsOnlyWhenTheyReadAsTheDefault) {
    const FieldCase cases[] = {
        {"count", 0, true},
        {"count", 1, false},
        {"speed", 1, true},
        {"speed", 1.0, true},
        {"speed", 1.0000001, false},
        {"flag", false, true},
        {"flag", true, false},
        {"offset", {0, 0, 0}, true},
        {"offset", {0, 0, 0.001}, false},
        {"turn", {0, 0, 0}, true},
        {"turn", {0, 0, 0, 1}, true},
        {"turn", {0, 90, 0}, false},
        {"tint", "#FFFFFF", true},
        {"tint", {1, 1, 1}, true},
        {"tint", "#FFFFFF80", false},
        {"mode", "Single", true},
        {"mode", 0, true},
        {"mode", "Burst", false},
        {"other", nullptr, true},
        {"other", "Runner", false},
        {"ticker", "Runner", false},
        {"spawn", nullptr, true},
        {"spawn", "templates/Bullet.json", false},
        {"values", json::array(), true},
        {"values", {0}, false},
        {"row", json::object(), true},
        {"row", {{"level", 0}}, true},
        {"row", {{"reward", 2}}, false},
        {"onFire", json::array(), true},
        {"onFire", {{{"target", "P"}, {"op", "Ping"}}}, false},
        {"list", json::array(), true},
        {"list", {"Runner"}, false},
    };
    for (const FieldCase& c : cases) EXPECT_EQ(FieldIsDefault(c.field, c.value), c.isDefault) << c.field << " = " << c.value.dump();
}

// Object keys, transform keys and enabled; containers that end up empty go as a whole.
TEST_F(SceneDefaultsTest, ObjectKeysAndEmptiedContainers) {
    json doc = json::parse(R"({ "objects": [
        { "name": "A", "tag": "Untagged", "layer": 0, "active": true,
          "transform": { "position": [0, 0, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1] },
          "components": [ { "type": "Probe", "enabled": true, "fields": { "count": 0, "speed": 1 } } ],
          "children": [] },
        { "name": "B", "tag": "Player", "layer": 3, "active": false,
          "transform": { "position": [1, 0, 0], "scale": [1, 1, 1] },
          "components": [ { "type": "Probe", "enabled": false, "fields": { "count": 2, "speed": 1 } } ],
          "children": [ { "name": "C", "components": [] } ] }
    ] })");
    EXPECT_THAT(Defaults(doc),
                UnorderedElementsAre("/objects/0/tag", "/objects/0/layer", "/objects/0/active", "/objects/0/transform",
                                     "/objects/0/components/0/enabled", "/objects/0/components/0/fields",
                                     "/objects/0/children", "/objects/1/transform/scale",
                                     "/objects/1/components/0/fields/speed", "/objects/1/children/0/components"));
}

// Inside records, alone or in arrays, members restating the record's defaults go too; an
// array keeps every element, so one whose members all go stays as {}.
TEST_F(SceneDefaultsTest, RecordMembersInsideFieldsAndArrays) {
    json doc = json::parse(R"({ "objects": [ { "name": "P", "components": [ { "type": "Probe", "fields": {
        "row": { "level": 0, "reward": 2 },
        "rows": [ { "level": 1, "reward": 0 }, { "level": 0 } ] } } ] } ] })");
    EXPECT_THAT(Defaults(doc), UnorderedElementsAre("/objects/0/components/0/fields/row/level",
                                                    "/objects/0/components/0/fields/rows/0/reward",
                                                    "/objects/0/components/0/fields/rows/1/level"));
}

// A template instance's keys override the template (its Gun has speed 1 and tag "Untagged"
// only because the template says so), so they stay whatever their value.
TEST_F(SceneDefaultsTest, TemplateInstancesAreLeftAlone) {
    json doc = json::parse(R"({ "objects": [
        { "template": "templates/Enemy.json", "name": "E", "tag": "Untagged", "layer": 0,
          "transform": { "position": [0, 0, 0] },
          "overrides": { "Body/Gun": { "Probe": { "speed": 1 } }, ".": { "Probe": { "count": 0 } } } }
    ] })");
    EXPECT_THAT(Defaults(doc), IsEmpty());
}

TEST_F(SceneDefaultsTest, TemplateDocumentsStartAtTheirRoot) {
    json doc = json::parse(R"({ "name": "T", "layer": 0, "children": [ { "name": "Child", "active": true } ] })");
    EXPECT_THAT(FindDefaultMembers(world, doc, "templates/T.json"), ElementsAre("/layer", "/children/0/active"));
}

TEST_F(SceneDefaultsTest, ADocumentThatDoesNotLoadIsAnErrorNamingFileAndPath) {
    json doc = json::parse(R"({ "objects": [ { "name": "A", "layer": 0, "components": [ { "type": "Nope" } ] } ] })");
    try {
        Defaults(doc);
        FAIL() << "expected a LoadError";
    } catch (const LoadError& e) {
        EXPECT_EQ(e.file(), "scenes/Test.json");
        EXPECT_EQ(e.jsonPath(), "/objects/0/components/0/type");
    }
}

TEST_F(SceneDefaultsTest, WithoutMembersSkipsWhatIsAlreadyGone) {
    json doc = json::parse(R"({ "objects": [ { "name": "A", "transform": { "scale": [1, 1, 1] } } ] })");
    json stripped = WithoutMembers(doc, {"/objects/0/transform", "/objects/0/transform/scale", "/objects/3/tag"});
    EXPECT_EQ(stripped, json::parse(R"({ "objects": [ { "name": "A" } ] })"));
}

}  // namespace
}  // namespace sky::test
