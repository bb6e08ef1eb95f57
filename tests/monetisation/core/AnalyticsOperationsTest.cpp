/*
 * Checks how analytics calls turn into Firebase events: how names are built and limited, what
 * becomes of parameters, and when events are dropped. Tests that need working analytics go through
 * Ready; the last one holds Firebase back instead. Outcomes are read from the analytics sandbox
 * and the console, since a dropped event leaves just a log line.
 */
#include "VantoraFixture.h"

namespace vantora::test {
namespace {

class AnalyticsOperations : public VantoraTest {
protected:
    // Steps until Firebase is usable. It returns a value, so it can use only the non-fatal EXPECT,
    // and the test goes on even if this check fails.
    Vantora& Ready() {
        Vantora& v = AddVantora([](Vantora& v) { v.EnableLogs = true; });
        Frames(6);
        EXPECT_TRUE(firebase()._FirebaseOkToUse);
        return v;
    }
};

TEST_F(AnalyticsOperations, DesignEventLengthBoundary) {
    Vantora& v = Ready();
    v.Analytics_DesignEvent("Boss Down");
    EXPECT_EQ(Events("FB_Boss_Down"), 1u);
    EXPECT_TRUE(Logged("FB_Boss_Down"));

    // The limit of 40 includes the "FB_" prefix: 3 + 37 is 40 and is sent, 3 + 38 is 41 and is
    // dropped. The logged length leaves the prefix out.
    std::string name37(37, 'a');
    v.Analytics_DesignEvent(name37);
    EXPECT_EQ(Events("FB_" + name37), 1u);

    std::string name38(38, 'b');
    v.Analytics_DesignEvent(name38);
    EXPECT_EQ(Events("FB_" + name38), 0u);
    EXPECT_TRUE(Logged("Firebase event lenght is greater than 40 and the length is: 38"));
}

TEST_F(AnalyticsOperations, ProgressionNamesTrimOnlyTheEnds) {
    Vantora& v = Ready();
    v.Analytics_ProgressionEvent_Complete("Story", "City", 4);
    EXPECT_EQ(Events("FB_Story_City_Level_4_Complete"), 1u);
    // Trimming applies to the joined name. The space before "Story" follows "FB_" by then and is
    // no longer at an end, so it stays; the one after "City" below stays for the same reason.
    v.Analytics_ProgressionEvent_Start(" Story", "City", 0);
    // "FB_ Story_..." breaks the naming rules and the sandbox refuses it with its reason.
    EXPECT_TRUE(Logged("Vantora: FBEvent Loged: FB_ Story_City_Level_0_Start"));
    EXPECT_TRUE(world->console().Contains("may hold only letters, digits and underscores"));
    v.Analytics_ProgressionEvent_Fail("Story", "City ", 2);
    EXPECT_TRUE(Logged("Vantora: FBEvent Loged: FB_Story_City _Level_2_Fail"));
}

TEST_F(AnalyticsOperations, ParameterisedEvents) {
    Vantora& v = Ready();
    // An empty string sends the event without a parameter, while the number 0 on the next line is
    // a real value and is kept.
    v.logParameterizedEvent("LevelComplete_Mode0", "LevelNo", std::string(""));
    v.logParameterizedEvent("LevelFailed_Mode0", "LevelNo", 0);
    auto plain = services->analyticsSandbox()->Events(std::string("LevelComplete_Mode0"));
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_TRUE(plain[0].parameters.empty());
    auto withZero = services->analyticsSandbox()->Events(std::string("LevelFailed_Mode0"));
    ASSERT_EQ(withZero.size(), 1u);
    ASSERT_EQ(withZero[0].parameters.size(), 1u);
    EXPECT_EQ(std::get<int64_t>(withZero[0].parameters[0].value), 0);
    EXPECT_TRUE(Logged("Vantora: FBEvent Loged Parameterized: LevelFailed_Mode0 LevelNo 0"));
}

TEST_F(AnalyticsOperations, DroppedBeforeReadinessAndWhenSwitchedOff) {
    // Set before the library is added, so consent is still pending and Firebase not ready when the
    // first event is logged.
    services->consentSandbox()->SetBehaviour({"wait", true, "", ""});
    Vantora& v = AddVantora([](Vantora& v) { v.EnableLogs = true; });
    Frames();
    v.logSimpleEvent("Early");
    EXPECT_TRUE(Logged("Vantora: Firebase is not Ready to use for Analytics."));
    v.enableFirebaseLogs = false;
    v.logSimpleEvent("Off");
    EXPECT_TRUE(Logged("Vantora: Firebase Custom Logs are Disabled. No Custom event will be logged."));
    // Neither event is kept for later: both are dropped with just a log line.
    EXPECT_EQ(services->analyticsSandbox()->Count(), 0u);
}

}  // namespace
}  // namespace vantora::test
