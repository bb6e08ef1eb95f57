// Content that a careless tool or a hostile mod could ship: nesting deep enough to exhaust the
// stack, and numbers too large for the fields they fill. Each must be one clear load error.
#include "platform/reflect/SceneLoader.h"

#include "TestComponents.h"

#include <gmock/gmock.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace sky::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// n must not be negative: the cast would turn it into a huge size and reserve would throw. Zero
// gives an empty string.
std::string Repeat(const std::string& s, int n) {
    std::string out;
    out.reserve(s.size() * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// A scene root whose `children` nest `depth` levels.
std::string DeepChildren(int depth) {
    // Each opener leaves one object and one array open and each "]}" closes both, so equal counts
    // keep the text valid; depth 1 gives a single "n" around the leaf.
    return "{\"objects\":[" + Repeat("{\"name\":\"n\",\"children\":[", depth) + "{\"name\":\"leaf\"}" + Repeat("]}", depth) + "]}";
}

// `fields` is spliced in unescaped and must be a complete JSON object. Errors inside it have paths
// starting with /objects/0/components/0/fields.
std::string ProbeScene(const std::string& fields) {
    return R"({"objects":[{"name":"P","components":[{"type":"Probe","fields":)" + fields + "}]}]}";
}

// Gives each test its own content directory on disk, created before the body runs and removed
// afterwards, plus helpers to write a scene, load it and fetch the logged error.
class HostileContentTest : public ::testing::Test {
protected:
    HostileContentTest() {
        RegisterTestTypes();
        fs::create_directories(root / "scenes");
        fs::create_directories(root / "templates");
    }
    ~HostileContentTest() override { fs::remove_all(root); }
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // world reads it. A second write under the same name replaces the first.
    void Write(const std::string& file, const std::string& text) { std::ofstream(root / file) << text; }
    // Loads scenes/<name>.json; the error line it logged, or "" when it loaded.
    std::string LoadError(World& world, const std::string& name) {
        if (world.scenes().LoadSceneNow(name)) return "";
        // The last console line is taken as the error, so the caller should pass a world that has
        // logged nothing since the failure.
        auto lines = world.console().Lines();
        return lines.empty() ? "(no error logged)" : lines.back().text;
    }
    World MakeWorld() {
        WorldOptions o;
        o.contentRoot = root;
        return World(o);
    }
    // Member initialisers run before the constructor body, so the path is ready when the
    // directories are made. The process id keeps test processes running side by side apart.
    fs::path root = fs::temp_directory_path() / ("skyline-hostile-" + std::to_string(getpid()));
};

TEST_F(HostileContentTest, DeepNestingIsALoadErrorNotACrash) {
    struct Case {
        const char* what;
        std::string text;
        const char* path;  // the start of the JSON pointer the error must name
    };
    // The paths differ in how a level is counted: nested objects add /children/0 each, bare arrays
    // add /0.
    const Case cases[] = {
        {"children 20,000 deep", DeepChildren(20000), "/objects/0/children/0/children/0"},
        {"a field value 100,000 deep", ProbeScene("{\"values\":" + Repeat("[", 100000) + Repeat("]", 100000) + "}"),
         "/objects/0/components/0/fields/values/0/0"},
        {"a vector field 100,000 deep", ProbeScene("{\"offset\":" + Repeat("[", 100000) + Repeat("]", 100000) + "}"),
         "/objects/0/components/0/fields/offset/0"},
    };
    for (const Case& c : cases) {
        World world = MakeWorld();
        // Lines are still recorded with echo off; LoadError reads them back.
        world.console().SetEcho(false);
        Write("scenes/Deep.json", c.text);
        std::string error = LoadError(world, "Deep");
        EXPECT_THAT(error, HasSubstr("scenes/Deep.json: ")) << c.what;
        EXPECT_THAT(error, HasSubstr(c.path)) << c.what;
        EXPECT_THAT(error, HasSubstr("nested deeper than")) << c.what;
        // The full path to the leaf in the first case would be about 20,000 * 11 = 220,000
        // characters, so the message cannot be quoting all of it.
        EXPECT_LT(error.size(), 600u) << "a short message: " << c.what;
    }
}

TEST_F(HostileContentTest, DeepTemplateInstancedInPlayFailsCleanly) {
    // A template holds one object at its top level.
    std::string tmpl = Repeat("{\"name\":\"n\",\"children\":[", 20000) + "{\"name\":\"leaf\"}" + Repeat("]}", 20000);
    Write("templates/Deep.json", tmpl);
    World world = MakeWorld();
    world.console().SetEcho(false);
    Template t;
    // Set directly instead of being read from JSON, so the nesting is first met when Instantiate
    // loads the file, and failure shows as a null result plus a logged line.
    t.path = "templates/Deep.json";
    EXPECT_EQ(world.Instantiate(t), nullptr);
    EXPECT_TRUE(world.console().Contains("nested deeper than"));
}

TEST_F(HostileContentTest, NumbersBeyondAFloatAreValidationErrors) {
    struct Case {
        const char* fields;
        const char* path;
    };
    // A float ends near 3.403e38 and a double near 1.798e308, so these values are valid as JSON
    // numbers and overflow only when narrowed. For vectors, rotations and colours the path must
    // name the element at fault.
    const Case cases[] = {
        {R"({"speed":1e39})", "/objects/0/components/0/fields/speed"},
        {R"({"speed":-1e308})", "/objects/0/components/0/fields/speed"},
        {R"({"offset":[0,1e39,0]})", "/objects/0/components/0/fields/offset/1"},
        {R"({"turn":[0,0,-1e308]})", "/objects/0/components/0/fields/turn/2"},
        {R"({"tint":[1,1,1e300]})", "/objects/0/components/0/fields/tint/2"},
        {R"({"row":{"reward":1e39}})", "/objects/0/components/0/fields/row/reward"},
    };
    for (const Case& c : cases) {
        // A new world for each case keeps the previous case's error out of the console.
        World world = MakeWorld();
        world.console().SetEcho(false);
        Write("scenes/Big.json", ProbeScene(c.fields));
        std::string error = LoadError(world, "Big");
        EXPECT_THAT(error, HasSubstr(std::string("scenes/Big.json: ") + c.path)) << c.fields;
        EXPECT_THAT(error, HasSubstr("float")) << c.fields;
    }
    // The largest float itself is fine.
    World world = MakeWorld();
    // 3.4e38 lies just below the float limit and must load without an error.
    Write("scenes/Edge.json", ProbeScene(R"({"speed":3.4e38})"));
    EXPECT_EQ(LoadError(world, "Edge"), "");
}

TEST_F(HostileContentTest, ErrorsQuoteOnlyAnExcerptOfABadValue) {
    World world = MakeWorld();
    world.console().SetEcho(false);
    // 50,000 repeats of 11 characters make a value of about 550,000 characters, with far more
    // elements than a vector takes. The trailing 1 avoids a dangling comma, which would be a
    // syntax error instead of a bad value.
    std::string huge = "[" + Repeat("1234567890,", 50000) + "1]";
    Write("scenes/Wide.json", ProbeScene("{\"offset\":" + huge + "}"));
    std::string error = LoadError(world, "Wide");
    EXPECT_THAT(error, HasSubstr("/fields/offset"));
    // The dots show that the value was cut; the size limit below proves that the rest was left
    // out.
    EXPECT_THAT(error, HasSubstr("..."));
    EXPECT_LT(error.size(), 400u);
}

}  // namespace
}  // namespace sky::test
