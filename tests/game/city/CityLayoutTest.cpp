// The layout's checks: the shipped file passes, and each kind of broken city is refused with an
// error naming the file, the JSON path and the entry.
#include "CityFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace skyline::test {
namespace {

using nlohmann::json;

std::optional<city::Layout> Parse(const json& doc, std::string& error) {
    // The document is passed in memory, so "city/Test.json" is only the label that errors begin
    // with. Templates are looked up in the real content folder.
    return city::ParseLayout(doc, "city/Test.json", TemplateInContent, error);
}

json& BuildingNamed(json& doc, const std::string& name) {
    // Returns a reference into the document, so assigning through it edits the layout itself. An
    // unknown name throws, which fails the test instead of quietly changing nothing.
    for (json& b : doc["buildings"])
        if (b["name"] == name) return b;
    throw std::runtime_error("no building " + name);
}

TEST(CityLayout, ShippedLayoutPassesAndIsADistrictWorthCrossing) {
    std::string error;
    auto layout = Parse(ShippedLayoutJson(), error);
    ASSERT_TRUE(layout) << error;
    const auto& L = *layout;
    EXPECT_GE(L.ground.size().x, 500);
    EXPECT_GE(L.ground.size().y, 500);
    EXPECT_GE(L.streets.x.size(), 7u);  // 6 x 6 blocks at least
    EXPECT_GE(L.streets.z.size(), 7u);
    EXPECT_GE(L.buildings.size(), 80u);
    // The start values lie outside the limits checked below: with no buildings, lowest would stay
    // at 1e9 and highest at 0, and both checks would fail.
    float lowest = 1e9f, highest = 0;
    for (const auto& b : L.buildings) lowest = std::min(lowest, b.height), highest = std::max(highest, b.height);
    EXPECT_LE(lowest, 8.0f);    // two-storey shops
    EXPECT_GE(highest, 60.0f);  // towers
    EXPECT_GE(L.styles.size(), 3u);
    EXPECT_FALSE(L.climbWalls.empty());
    EXPECT_FALSE(L.parkedCars.empty());
    EXPECT_FALSE(L.lanes.empty());
}

TEST(CityLayout, HashFollowsTheContent) {
    std::string error;
    json doc = ShippedLayoutJson();
    // One unchanged document is parsed twice, so equal hashes show that the hash depends on the
    // content and not on the particular parse.
    auto a = Parse(doc, error), b = Parse(doc, error);
    ASSERT_TRUE(a && b) << error;
    EXPECT_EQ(a->hash, b->hash);
    // The new height must differ from the shipped one and still be valid, because the changed
    // layout has to parse before its hash can be compared.
    BuildingNamed(doc, "ClockTower")["height"] = 80;
    auto c = Parse(doc, error);
    ASSERT_TRUE(c) << error;
    EXPECT_NE(a->hash, c->hash);
}

struct BadCase {
    const char* what;
    std::function<void(json&)> change;
    const char* expected;  // a part of the error line
};

// Each case makes one change to a good layout and expects a part of the error. The path names the
// entry the check blames, which need not be the one edited: moving point 2 of lane 4 is reported
// at points/1, where the stretch leading to it starts.
TEST(CityLayout, BrokenLayoutsAreRefusedNamingTheEntry) {
    const BadCase cases[] = {
        {"overlapping buildings",
         [](json& d) { d["buildings"][1]["at"] = d["buildings"][0]["at"]; },
         "/buildings/1 (B00b): overlaps /buildings/0 (B00a)"},
        {"a road through a building",
         [](json& d) { BuildingNamed(d, "ClockTower")["at"] = {0, 40}; },
         "(ClockTower): stands on a street or its sidewalk (the street at z = 40)"},
        {"a climbable face on no building",
         [](json& d) { d["climbWalls"][0]["building"] = "Nowhere"; },
         "/climbWalls/0 (RouteStart): names no building (\"Nowhere\"): the face is on no wall"},
        {"a climbable face against a neighbour",
         [](json& d) {
             // The kiosk covers x from -5 to 5 and z from 50 to 54, which puts it up against the
             // tower's south face. It is appended, so the indices of the shipped buildings do not
             // shift.
             d["buildings"].push_back({{"name", "Kiosk"}, {"at", {0, 52}}, {"size", {10, 4}}, {"height", 4}, {"style", "Stucco"}});
         },
         "(ClockTower): the south face of \"ClockTower\" is against \"Kiosk\""},
        {"a rooftop edge off the roof",
         [](json& d) { BuildingNamed(d, "Route1")["edges"] = {{-59, -8}, {0, 0}}; },
         "/buildings/"},
        {"a lane leaving the road",
         [](json& d) { d["lanes"][4]["points"][2] = {0, 0}; },
         "/lanes/4/points/1 (PlazaCW): the lane leaves the road"},
        {"an unknown template",
         [](json& d) { d["traffic"]["templates"][1] = "templates/player/Hovercraft.json"; },
         "/traffic/templates/1: unknown template \"templates/player/Hovercraft.json\""},
        {"an unknown prop",
         [](json& d) { d["props"][0]["kind"] = "Statue"; },
         "/props/0/kind: unknown prop \"Statue\""},
        {"an unknown style",
         [](json& d) { d["buildings"][3]["style"] = "Baroque"; },
         "/buildings/3/style (B00d): unknown style \"Baroque\""},
        {"a misspelt key",
         [](json& d) { d["buildings"][2]["heigth"] = 12; },
         "/buildings/2/heigth (B00c): unknown key"},
        {"a parked car in the middle of the road",
         [](json& d) { d["parkedCars"][0]["at"] = {-40, 10}; },
         "/parkedCars/0 (Car0): is not parked at a kerb"},
        {"an anchor inside a building",
         [](json& d) { d["anchors"][0]["at"] = BuildingNamed(d, "ClockTower")["at"]; },
         "/anchors/0 (Plaza/Centre): lies inside a building"},
        {"a duplicate anchor",
         [](json& d) { d["anchors"][1]["name"] = "Plaza/Centre"; },
         "/anchors/1 (Plaza/Centre): anchor \"Plaza/Centre\" is already made by /anchors/0"},
        {"a wrong type",
         [](json& d) { d["streets"]["width"] = "wide"; },
         "/streets/width: expected a number, got string"},
    };
    for (const BadCase& c : cases) {
        // Every case starts from a fresh copy, so one change cannot cause or hide the error of the
        // next.
        json doc = ShippedLayoutJson();
        c.change(doc);
        std::string error;
        // A failed expectation does not end the loop, so one run reports every case that goes
        // wrong.
        EXPECT_FALSE(Parse(doc, error)) << c.what;
        // Searching backwards from position 0 can only match at the very start, so this means
        // "begins with": the file's name has to come first.
        EXPECT_EQ(error.rfind("city/Test.json: ", 0), 0u) << c.what << ": " << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": " << error;
    }
}

TEST(CityLayout, RooftopEdgePointOffTheRoofNamesThePoint) {
    json doc = ShippedLayoutJson();
    // The first point is on the roof and the second is not, so the error must name index 1. This
    // pins down the exact path, where the table above only looks for "/buildings/".
    BuildingNamed(doc, "Route1")["edges"] = {{-59, -8}, {0, 0}};
    std::string error;
    ASSERT_FALSE(Parse(doc, error));
    EXPECT_NE(error.find("/edges/1 (Route1): rooftop edge point lies off the roof"), std::string::npos) << error;
}

}  // namespace
}  // namespace skyline::test
