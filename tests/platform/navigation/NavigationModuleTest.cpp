/*
 * Checks what the navigation module offers by name: component types found in the registry, and the
 * console's navpath request, which answers with a path as JSON. The request tests bake a mesh from
 * boxes, send a request and read the reply, where ok tells whether it was accepted and status how
 * the path turned out.
 */
#include "platform/navigation/NavigationModule.h"

#include "NavTestWorld.h"
#include "platform/control/ControlConsole.h"
#include "platform/navigation/NavMeshSurface.h"
#include "platform/reflect/Registry.h"

#include <gtest/gtest.h>

namespace sky::test {
namespace {

using nlohmann::json;

TEST(NavigationModule, RegistersItsComponentsOnceHoweverOftenCalled) {
    RegisterNavigationModule(Registry::Get());
    // The navigation fixture also registers before each of its tests, so a repeated call must
    // leave the types usable.
    RegisterNavigationModule(Registry::Get());
    const TypeInfo* agent = Registry::Get().Find("NavMeshAgent");
    ASSERT_NE(agent, nullptr);
    for (const char* f : {"speed", "angularSpeed", "acceleration", "stoppingDistance", "autoBraking", "isStopped",
                          "updatePosition", "updateRotation", "obstacleAvoidanceType", "destination"})
        EXPECT_NE(agent->FindField(f), nullptr) << f;
    const TypeInfo* surface = Registry::Get().Find("NavMeshSurface");
    ASSERT_NE(surface, nullptr);
    for (const char* f : {"agentRadius", "agentHeight", "maxSlope", "stepHeight"})
        EXPECT_NE(surface->FindField(f), nullptr) << f;
    EXPECT_NE(surface->FindOperation("BuildNavMesh"), nullptr);
}

class NavPathRequestTest : public NavTest {
protected:
    json Send(const json& request) {
        ControlConsole console(*world);
        return console.Handle(request);
    }
};

TEST_F(NavPathRequestTest, AnswersCornersAndLength) {
    AddFloor(source->geometry, 20);
    source->geometry.AddBox({0, 1.5f, 0}, {0.5f, 1.5f, 6});
    Bake();
    const json a = Send({{"op", "navpath"}, {"from", {-4, 0, 0}}, {"to", {4, 0, 0}}});
    ASSERT_TRUE(a.value("ok", false)) << a.dump();
    EXPECT_EQ(a["status"], "complete");
    ASSERT_GE(a["corners"].size(), 3u);
    EXPECT_NEAR(a["corners"][0][0].get<float>(), -4, 0.01f);
    EXPECT_GT(a["length"].get<float>(), 14.0f);

    // A target far off the 20 m floor is still a well-formed question: ok stays true and the
    // status reports that there is no path.
    const json none = Send({{"op", "navpath"}, {"from", {-4, 0, 0}}, {"to", {400, 0, 0}}});
    ASSERT_TRUE(none.value("ok", false));
    EXPECT_EQ(none["status"], "invalid");
    EXPECT_TRUE(none["corners"].empty());
}

TEST_F(NavPathRequestTest, RefusesBadRequests) {
    AddFloor(source->geometry, 20);
    const json noMesh = Send({{"op", "navpath"}, {"from", {0, 0, 0}}, {"to", {1, 0, 0}}});
    // The default is the opposite of the expected value, so a reply without ok fails the check
    // too.
    EXPECT_FALSE(noMesh.value("ok", true));
    EXPECT_NE(noMesh.value("error", "").find("no navigation mesh"), std::string::npos);
    Bake();
    // Each request breaks one rule: a missing end, two coordinates, text for a point, text as a
    // coordinate, a fractional mask, an unknown key. The mesh is baked by now, so its absence
    // cannot explain a refusal.
    const json bad[] = {
        {{"op", "navpath"}, {"from", {0, 0, 0}}},
        {{"op", "navpath"}, {"from", {0, 0}}, {"to", {1, 0, 0}}},
        {{"op", "navpath"}, {"from", "here"}, {"to", {1, 0, 0}}},
        {{"op", "navpath"}, {"from", {0, "x", 0}}, {"to", {1, 0, 0}}},
        {{"op", "navpath"}, {"from", {0, 0, 0}}, {"to", {1, 0, 0}}, {"areaMask", 1.5}},
        {{"op", "navpath"}, {"from", {0, 0, 0}}, {"to", {1, 0, 0}}, {"form", 1}},
    };
    for (const json& r : bad) {
        const json a = Send(r);
        EXPECT_FALSE(a.value("ok", true)) << r.dump();
        EXPECT_TRUE(a.contains("error")) << r.dump();
    }
}

}  // namespace
}  // namespace sky::test
