/*
 * Drives the control console with JSON requests, as parsed objects, single lines or whole streams,
 * and compares its answers with the state of the world behind it. The fixture's helpers send a
 * request, insist on success, or read a Probe field, and a snapshot of the world shows whether a
 * refused request left traces. Tests that need objects load the Arena scene first, and some add
 * Extra, which has a Hero of its own, to check how paths resolve across scenes. Handlers added
 * globally outlive a test, so the test that replaces one puts the refusal back.
 */
#include "platform/control/ControlConsole.h"

#include "Probe.h"
#include "platform/reflect/SceneLoader.h"

#include <gtest/gtest.h>

#include <sstream>

namespace sky::test {
namespace {

using nlohmann::json;

class ControlConsoleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterProbe(); }
    static WorldOptions Options() {
        WorldOptions o;
        o.contentRoot = SKYLINE_TEST_DIR "/fixtures";
        o.echoConsole = false;
        return o;
    }

    json Send(const json& request) { return console.Handle(request); }
    // A missing "ok" counts as a refusal. The expectation reports the request with its answer but
    // does not stop the test, and the answer is returned so the caller can look into it.
    json Ok(const json& request) {
        json a = Send(request);
        EXPECT_EQ(a.value("ok", false), true) << request.dump() << " -> " << a.dump();
        return a;
    }
    void LoadArena() { Ok({{"op", "load"}, {"scene", "Arena"}}); }
    // Reads through the console and not from C++, so what is compared is the JSON form of the
    // field as a client would see it.
    json Get(const std::string& path, const std::string& field) {
        return Ok({{"op", "get"}, {"path", path}, {"component", "Probe"}, {"field", field}})["value"];
    }
    // Looks in Arena alone, even when other scenes are loaded, and needs that scene loaded and a
    // Probe on the object.
    Probe& ProbeAt(const std::string& path) {
        GameObject* go = world.scenes().GetSceneByName("Arena")->Find(path);
        EXPECT_NE(go, nullptr) << path;
        return *go->GetComponent<Probe>();
    }

    // Everything a request could change: scenes, objects with their field values, settings, clock.
    json State() {
        json s;
        for (const auto& scene : world.scenes().scenes()) {
            json objects = json::array();
            for (GameObject* root : scene->GetRootGameObjects()) objects.push_back(SerializeObject(*root));
            s["scenes"].push_back({{"name", scene->name()}, {"objects", objects}});
        }
        Scene* active = world.scenes().GetActiveScene();
        s["active"] = active ? active->name() : "";
        // A setting holds one of several types; visiting it stores the value in the snapshot as a
        // plain JSON number or text.
        for (const auto& [k, v] : world.settings().All()) std::visit([&](const auto& x) { s["settings"][k] = x; }, v);
        s["frame"] = world.time.frameCount;
        s["time"] = world.time.time;
        s["timeScale"] = world.time.timeScale;
        // Included so that a malformed quit request that still took effect would show up as a
        // difference.
        s["quit"] = console.quitRequested();
        return s;
    }

    World world{Options()};
    // Declared after the world it refers to, so it is built later and destroyed earlier.
    ControlConsole console{world};
};

TEST_F(ControlConsoleTest, StepAndRunAdvanceFramesAndTime) {
    LoadArena();
    json a = Ok({{"op", "step"}, {"frames", 60}});
    // Exactly 60, so loading the scene ran no frames of its own.
    EXPECT_EQ(a["frame"], 60);
    EXPECT_DOUBLE_EQ(a["time"].get<double>(), 1.0);
    EXPECT_EQ(ProbeAt("Hero").updates, 60);

    a = Ok({{"op", "run"}, {"seconds", 2.5}});
    EXPECT_EQ(a["frame"], 60 + 150) << "2.5 s at 1/60 s is 150 whole frames";

    a = Ok({{"op", "step"}, {"frames", 10}, {"dt", 0.1}});
    EXPECT_EQ(a["frame"], 220);
    // 1 s and 2.5 s have passed so far, and ten frames of 0.1 s add one more.
    EXPECT_NEAR(a["time"].get<double>(), 3.5 + 1.0, 1e-5);
    EXPECT_FLOAT_EQ(world.time.unscaledDeltaTime, 0.1f);
}

TEST_F(ControlConsoleTest, TimeReadsTheClockAndSetsTheTimeScale) {
    Ok({{"op", "step"}, {"frames", 6}});
    // Sets and reads in one request: the answer already shows the new scale, while the clock still
    // stands at the 6 frames run before.
    json a = Ok({{"op", "time"}, {"timeScale", 0.5}});
    EXPECT_EQ(a["timeScale"], 0.5);
    EXPECT_EQ(a["frameCount"], 6);
    for (const char* key : {"time", "unscaledTime", "realtimeSinceStartup", "deltaTime", "unscaledDeltaTime",
                            "smoothDeltaTime", "fixedDeltaTime", "maximumDeltaTime"})
        EXPECT_TRUE(a[key].is_number()) << key;
    EXPECT_NEAR(a["unscaledTime"].get<double>(), 0.1, 1e-6);

    Ok({{"op", "step"}, {"frames", 60}});
    a = Ok({{"op", "time"}});
    // The 60 frames add a full second to unscaled time but, at scale 0.5, half a second to game
    // time: 0.1 + 0.5 against 0.1 + 1.0.
    EXPECT_NEAR(a["time"].get<double>(), 0.1 + 0.5, 1e-5) << "game time runs at half speed";
    EXPECT_NEAR(a["unscaledTime"].get<double>(), 1.1, 1e-5);
}

TEST_F(ControlConsoleTest, TreeListsEveryObjectOfEveryLoadedSceneInLoadOrder) {
    LoadArena();
    Ok({{"op", "load"}, {"scene", "Extra"}, {"mode", "additive"}});
    json objects = Ok({{"op", "tree"}})["objects"];
    // Arena gives four entries and Extra one. A child comes right after its parent and before the
    // next root, and inactive objects are listed as well.
    ASSERT_EQ(objects.size(), 5u) << objects.dump();
    EXPECT_EQ(objects[0], (json{{"path", "Hero"}, {"scene", "Arena"}, {"active", true}, {"activeInHierarchy", true},
                                {"components", {"Probe"}}}));
    EXPECT_EQ(objects[1]["path"], "Hero/Hand");
    EXPECT_EQ(objects[2]["path"], "Crate");
    EXPECT_EQ(objects[2]["active"], false);
    // An object without components gets an empty array, so a client can read the key without
    // checking for it.
    EXPECT_EQ(objects[3]["components"], json::array());
    EXPECT_EQ(objects[4]["scene"], "Extra");

    EXPECT_EQ(Ok({{"op", "tree"}, {"scene", "Extra"}})["objects"].size(), 1u);
}

TEST_F(ControlConsoleTest, SingleLoadReplacesScenesAndAdditiveAdds) {
    LoadArena();
    Ok({{"op", "load"}, {"scene", "Extra"}, {"mode", "additive"}});
    // An additive load must leave the active scene alone.
    EXPECT_EQ(world.scenes().GetActiveScene()->name(), "Arena");
    // Extra is already loaded at this point; a single load must still leave just the one scene,
    // and make it the active one.
    json a = Ok({{"op", "load"}, {"scene", "Extra"}, {"mode", "single"}});
    EXPECT_EQ(a["scene"], "Extra");
    EXPECT_EQ(world.scenes().GetSceneByName("Arena"), nullptr);
    EXPECT_EQ(world.scenes().GetActiveScene()->name(), "Extra");
}

TEST_F(ControlConsoleTest, PathsSearchScenesInLoadOrderUnlessOneIsNamed) {
    LoadArena();
    Ok({{"op", "load"}, {"scene", "Extra"}, {"mode", "additive"}});
    // Both scenes have a Hero. Without a scene in the request the one loaded first wins, and
    // naming Extra reaches the other.
    EXPECT_EQ(Get("Hero", "label"), "hero");
    json a = Ok({{"op", "get"}, {"path", "Hero"}, {"scene", "Extra"}, {"component", "Probe"}, {"field", "label"}});
    EXPECT_EQ(a["value"], "extra hero");
    EXPECT_EQ(Get("Crate", "label"), "crate") << "inactive objects are reachable";
    EXPECT_EQ(Get("Hero/Hand", "label"), "hand");
}

TEST_F(ControlConsoleTest, GetAndSetEveryKindOfField) {
    LoadArena();
    struct Case {
        const char* field;
        // What get answers first, what set sends, and what both answer afterwards. The last two
        // differ where the field fixes the kind: speed is sent as 2 and held as 2.0.
        json before, value, after;
    };
    const Case cases[] = {
        {"count", 3, 42, 42},
        {"speed", 1.5, 2, 2.0},
        {"label", "hero", "Hero Prime", "Hero Prime"},
        {"offset", {1.0, 2.0, 3.0}, {4, 5, 6}, {4.0, 5.0, 6.0}},
        {"armed", false, true, true},
        {"target", "Crate", "Hero/Hand", "Hero/Hand"},
        {"partner", "Hero/Hand", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(Get("Hero", c.field), c.before);
        json a = Ok({{"op", "set"}, {"path", "Hero"}, {"component", "Probe"}, {"field", c.field}, {"value", c.value}});
        // The answer to set carries the value now stored, so a client sees the result of the
        // conversion without a second request.
        EXPECT_EQ(a["value"], c.after);
        EXPECT_EQ(Get("Hero", c.field), c.after);
    }
    // Checks the C++ fields too, so a console that merely echoed the value it was sent would not
    // pass. References travel as paths in the JSON but must end up as real objects, and null
    // clears one.
    Probe& hero = ProbeAt("Hero");
    EXPECT_EQ(hero.count, 42);
    EXPECT_EQ(hero.target.Get(), world.scenes().GetSceneByName("Arena")->Find("Hero/Hand"));
    EXPECT_FALSE(hero.partner);
}

TEST_F(ControlConsoleTest, SetResolvesReferencesInOtherLoadedScenes) {
    LoadArena();
    Ok({{"op", "load"}, {"scene", "Extra"}, {"mode", "additive"}});
    Ok({{"op", "set"}, {"path", "Hero/Hand"}, {"component", "Probe"}, {"field", "partner"}, {"value", "Hero"}});
    EXPECT_EQ(ProbeAt("Hero/Hand").partner.Get(), &ProbeAt("Hero")) << "the target's own scene comes first";
    // Extra has no Crate, so the search goes on from the target's own scene to the other loaded
    // ones and finds Arena's.
    Ok({{"op", "set"}, {"path", "Hero"}, {"scene", "Extra"}, {"component", "Probe"}, {"field", "target"}, {"value", "Crate"}});
    GameObject* extraHero = world.scenes().GetSceneByName("Extra")->Find("Hero");
    EXPECT_EQ(extraHero->GetComponent<Probe>()->target.Get(), world.scenes().GetSceneByName("Arena")->Find("Crate"));
}

TEST_F(ControlConsoleTest, CallConvertsTheArgumentToTheOperationsKind) {
    LoadArena();
    struct Case {
        const char* method;
        json arg;
    };
    // Add appears with 10 and with 2.0: a float without a fraction is accepted for a whole number,
    // while 2.5 is refused in the test of malformed requests. A null here stands for no argument.
    const Case cases[] = {{"Bump", nullptr},  {"Add", 10},          {"Add", 2.0},           {"Scale", 2},
                          {"Rename", "Bob"}, {"Arm", true},        {"Aim", "Hero/Hand"},   {"Pair", "Hero/Hand"}};
    for (const Case& c : cases) {
        json request = {{"op", "call"}, {"path", "Hero"}, {"component", "Probe"}, {"method", c.method}};
        // The key is left out rather than sent as null, since Bump takes no argument and refuses
        // one.
        if (!c.arg.is_null()) request["arg"] = c.arg;
        Ok(request);
    }
    Probe& hero = ProbeAt("Hero");
    // Starts at 3; Bump adds 1 and the two Adds 10 and 2, giving 16. Speed goes from 1.5 to 3 by
    // Scale.
    EXPECT_EQ(hero.count, 3 + 1 + 10 + 2);
    EXPECT_FLOAT_EQ(hero.speed, 3.0f);
    EXPECT_EQ(hero.label, "Bob");
    EXPECT_TRUE(hero.armed);
    // Aim and Pair get the same path but want different things: one stores the object, the other
    // the Probe on it.
    EXPECT_EQ(hero.target.Get(), &ProbeAt("Hero/Hand").gameObject());
    EXPECT_EQ(hero.partner.Get(), &ProbeAt("Hero/Hand"));
}

TEST_F(ControlConsoleTest, AThrowingOperationIsRefusedAndLogged) {
    LoadArena();
    json a = Send({{"op", "call"}, {"path", "Hero"}, {"component", "Probe"}, {"method", "Explode"}});
    EXPECT_EQ(a["ok"], false);
    EXPECT_NE(a["error"].get<std::string>().find("boom"), std::string::npos) << a.dump();
    EXPECT_TRUE(world.console().Contains("boom"));
    // The exception must not leave the console or the world unusable, so an ordinary request has
    // to work afterwards.
    Ok({{"op", "step"}, {"frames", 1}});
}

TEST_F(ControlConsoleTest, LogsReturnsOnlyLinesSinceTheLastCall) {
    // Moves the read position past whatever was logged before, so that the next answer holds just
    // the two lines written below.
    Ok({{"op", "logs"}});
    world.console().Log("first");
    world.console().Warning("second");
    EXPECT_EQ(Ok({{"op", "logs"}})["lines"], (json{"first", "second"}));
    EXPECT_EQ(Ok({{"op", "logs"}})["lines"], json::array());
}

TEST_F(ControlConsoleTest, SettingsReadAndWriteIntsFloatsAndText) {
    world.settings().SetInt("Coins", 5);
    EXPECT_EQ(Ok({{"op", "settings"}})["values"], (json{{"Coins", 5}}));
    // The kind of the JSON value picks the stored type: 100 is kept as an int, 0.25 as a float and
    // "Ana" as text. 0.25 is exact in binary, so it compares equal after the trip through a float.
    json a = Ok({{"op", "settings"}, {"set", {{"Coins", 100}, {"Volume", 0.25}, {"Name", "Ana"}}}});
    EXPECT_EQ(a["values"], (json{{"Coins", 100}, {"Name", "Ana"}, {"Volume", 0.25}}));
    EXPECT_EQ(world.settings().GetInt("Coins"), 100);
    EXPECT_FLOAT_EQ(world.settings().GetFloat("Volume"), 0.25f);
    EXPECT_EQ(world.settings().GetString("Name"), "Ana");
}

TEST_F(ControlConsoleTest, QuitEndsServingAndIdsAreEchoed) {
    std::istringstream in("{\"op\":\"step\",\"frames\":2,\"id\":7}\n\n   \n{\"op\":\"quit\"}\n{\"op\":\"step\",\"frames\":1}\n");
    std::ostringstream out;
    console.Serve(in, out);
    // Compared as exact text, so key order and rounding count as well: 2/60 s is written as
    // 0.033333, and the id comes last. The blank lines get no answer, and the step after quit is
    // not run.
    EXPECT_EQ(out.str(), "{\"ok\":true,\"frame\":2,\"time\":0.033333,\"id\":7}\n{\"ok\":true}\n");
    EXPECT_TRUE(console.quitRequested());
    EXPECT_EQ(world.time.frameCount, 2u);
}

TEST_F(ControlConsoleTest, EveryAnswerCarriesTheIdItWasGiven) {
    console.AddHandler("boom", [](World&, const json&, json&) { throw std::runtime_error("boom"); });
    // Ids of several JSON kinds, nested and null among them, since the console must hand them back
    // unread.
    const json ids[] = {7, "seven", json::array({1, json::object({{"k", nullptr}})}), nullptr};
    // The bodies cover an unknown op, a missing one, ops of the wrong type, a handler that throws,
    // a bad argument and one request that succeeds, so the id must survive each of these ways out.
    const std::string requests[] = {R"("op":"fly")", R"("frames":1)", R"("op":5)", R"("op":["step"])", R"("op":"boom")",
                                    R"("op":"step","frames":-1)", R"("op":"step","frames":1)"};
    for (const json& id : ids)
        for (const std::string& r : requests) {
            std::string line = "{" + r + ",\"id\":" + id.dump() + "}";
            json a = json::parse(console.HandleLine(line));
            // Must come before a["id"] is read: on a non-const json object that access would
            // insert a null for a missing key, and a dropped null id would pass unnoticed.
            ASSERT_TRUE(a.contains("id")) << line << " -> " << a.dump();
            EXPECT_EQ(a["id"], id) << line;
        }
}

TEST_F(ControlConsoleTest, ADeeplyNestedLineIsRefusedWithWhereItWentTooDeep) {
    // Deep enough to exhaust the stack of a parser or a destructor that recurses without a limit.
    std::string line = "{\"op\":\"quit\",\"id\":" + std::string(70000, '[') + std::string(70000, ']') + "}";
    json a = json::parse(console.HandleLine(line));
    EXPECT_EQ(a["ok"], false);
    // The path in the error starts at the key and goes down by array index. The whole line is
    // refused, so the quit in it must not take effect.
    EXPECT_NE(a["error"].get<std::string>().find("/id/0/0"), std::string::npos) << a.dump();
    EXPECT_NE(a["error"].get<std::string>().find("nested deeper than 64"), std::string::npos) << a.dump();
    EXPECT_FALSE(console.quitRequested());
}

TEST_F(ControlConsoleTest, ServingStopsWhenTheGameQuits) {
    // Quits through the application and not by the quit op. Serve still has to write the answer to
    // this request and then stop before it reads the step.
    console.AddHandler("end", [](World& w, const json&, json&) { w.application.Quit(); });
    std::istringstream in("{\"op\":\"end\"}\n{\"op\":\"step\",\"frames\":1}\n");
    std::ostringstream out;
    console.Serve(in, out);
    EXPECT_EQ(out.str(), "{\"ok\":true}\n");
}

TEST_F(ControlConsoleTest, GlobalHandlersReachNewConsolesAndReplaceBuiltIns) {
    EXPECT_EQ(Send({{"op", "axis"}, {"name", "Horizontal"}, {"value", 1.0}}),
              (json{{"ok", false}, {"error", "no input system"}}));
    // Replaces the built-in axis handler for consoles made from now on, which is why the next
    // check uses a fresh one.
    ControlConsole::AddGlobalHandler("axis", [](World&, const json& r, json& a) { a["echo"] = r["value"]; });
    ControlConsole fresh(world);
    EXPECT_EQ(fresh.Handle({{"op", "axis"}, {"name", "Horizontal"}, {"value", 1.0}}), (json{{"ok", true}, {"echo", 1.0}}));
    // The global handlers are shared by the whole process. A handler with the original refusal is
    // put back, because the test of malformed requests also sends an axis request and expects it
    // to fail.
    ControlConsole::AddGlobalHandler("axis", [](World&, const json&, json&) { throw ControlError("no input system"); });
}

TEST_F(ControlConsoleTest, AnswersStayValidJsonWhateverTheText) {
    // The byte 0xFF cannot occur in UTF-8, and a strict JSON writer throws on it, so the console
    // has to replace or escape it.
    world.console().Log(std::string("bad \xff byte"));
    std::string line = console.HandleLine("{\"op\":\"logs\"}");
    json a = json::parse(line);
    EXPECT_EQ(a["ok"], true);
    // One request is answered by one line, so a line break inside an answer would split it in two
    // for the client.
    EXPECT_EQ(line.find('\n'), std::string::npos);
}

// Each request is refused with an error text and leaves the world exactly as it was.
TEST_F(ControlConsoleTest, MalformedOrImpossibleRequestsChangeNothing) {
    // Gives the world something to lose: a loaded scene, a stored setting and a clock that is no
    // longer at zero.
    LoadArena();
    Ok({{"op", "settings"}, {"set", {{"Coins", 5}}}});
    Ok({{"op", "step"}, {"frames", 3}});
    const char* hero = R"("path":"Hero","component":"Probe")";
    // Both helpers aim at the Hero's Probe, so their rows below show just the part that is wrong.
    auto on = [&](const std::string& rest) { return "{\"op\":\"set\"," + std::string(hero) + "," + rest + "}"; };
    auto call = [&](const std::string& rest) { return "{\"op\":\"call\"," + std::string(hero) + "," + rest + "}"; };
    // Several rows guard an order of work. Loading Broken or NotJson in single mode must not drop
    // Arena before the new scene has proved loadable. Settings with one good and one bad entry,
    // such as Other 1 with Coins 1e39, must check the whole set before writing part of it. Unknown
    // keys such as "dT" or "now" are refused, not ignored, so a typing error cannot quietly run
    // with a default. 1e39 is a valid JSON number but above the largest float, about 3.4e38.
    const std::string lines[] = {
        "not json",
        "[1,2,3]",
        "{}",
        R"({"op":5})",
        R"({"op":"fly"})",
        R"({"op":"step"})",
        R"({"op":"step","frames":-1})",
        R"({"op":"step","frames":1.5})",
        R"({"op":"step","frames":"10"})",
        R"({"op":"step","frames":10,"dt":0})",
        R"({"op":"step","frames":10,"dt":"fast"})",
        R"({"op":"step","frames":10,"dT":0.1})",
        R"({"op":"step","frames":100000000})",
        R"({"op":"run"})",
        R"({"op":"run","seconds":-1})",
        R"({"op":"load"})",
        R"({"op":"load","scene":"../scenes/Arena"})",
        R"({"op":"load","scene":"Nowhere"})",
        R"({"op":"load","scene":"Extra","mode":"sideways"})",
        R"({"op":"load","scene":"Broken","mode":"single"})",
        R"({"op":"load","scene":"NotJson","mode":"single"})",
        R"({"op":"tree","scene":"Nowhere"})",
        R"({"op":"get","path":"Nobody","component":"Probe","field":"count"})",
        R"({"op":"get","path":"Hero/","component":"Probe","field":"count"})",
        R"({"op":"get","path":"Hero","component":"Nonsense","field":"count"})",
        R"({"op":"get","path":"Hero","component":"Probe","field":"nothing"})",
        R"({"op":"get","path":"Hero","scene":"Nowhere","component":"Probe","field":"count"})",
        R"({"op":"get","path":"Hero","component":"Probe"})",
        on(R"("field":"count","value":"many")"),
        on(R"("field":"count","value":1.5)"),
        on(R"("field":"count")"),
        on(R"("field":"offset","value":[1,2])"),
        on(R"("field":"armed","value":1)"),
        on(R"("field":"target","value":"Nobody")"),
        on(R"("field":"partner","value":"Crate/Nothing")"),
        on(R"("field":"nothing","value":1)"),
        call(R"("method":"Vanish")"),
        call(R"("method":"Add")"),
        call(R"("method":"Add","arg":"ten")"),
        call(R"("method":"Add","arg":2.5)"),
        call(R"("method":"Bump","arg":1)"),
        call(R"("method":"Arm","arg":"yes")"),
        call(R"("method":"Aim","arg":"Nobody")"),
        call(R"("method":"Pair","arg":"Crate/Nothing")"),
        call(R"("method":"Pair","arg":"Marker")"),
        R"({"op":"settings","set":[1]})",
        R"({"op":"settings","set":{"Coins":10,"Flag":true}})",
        R"({"op":"settings","set":{"":1}})",
        R"({"op":"time","timeScale":-1})",
        R"({"op":"time","timeScale":"fast"})",
        R"({"op":"axis","name":"Horizontal","value":1})",
        R"({"op":"key","key":"Space","action":"tap"})",
        R"({"op":"quit","now":true})",
        on(R"("field":"speed","value":1e39)"),
        on(R"("field":"offset","value":[0,-1e300,0])"),
        call(R"("method":"Scale","arg":1e39)"),
        R"({"op":"settings","set":{"Coins":1e39}})",
        R"({"op":"settings","set":{"Coins":2.5}})",
        R"({"op":"settings","set":{"Coins":"lots"}})",
        R"({"op":"settings","set":{"Other":1,"Coins":1e39}})",
        "{\"op\":\"quit\",\"id\":" + std::string(70000, '[') + std::string(70000, ']') + "}",
        "{\"op\":\"step\",\"frames\":1,\"x\":" + std::string(70000, '[') + std::string(70000, ']') + "}",
    };
    // Taken once and compared after each line, so a change made by one request makes the later
    // ones fail too: the first line reported is the one to look at.
    json before = State();
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        // The answer must itself be valid JSON, even where the request was not.
        json a = json::parse(console.HandleLine(line));
        EXPECT_EQ(a["ok"], false) << a.dump();
        // Stops the test here if the error is not text, because the get below would throw on
        // another type.
        ASSERT_TRUE(a["error"].is_string()) << a.dump();
        EXPECT_FALSE(a["error"].get<std::string>().empty());
        EXPECT_EQ(State(), before);
    }
}

}  // namespace
}  // namespace sky::test
