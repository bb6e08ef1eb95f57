// The toast tells the player why a tap did nothing: it shows the newest message for its time in
// real seconds (a result card holds game time at zero). The shipped refill's use of it is played
// through the console in tests/app/LibraryConsoleTest.cpp.
#include "FlowFixture.h"

#include "game/flow/Toast.h"

namespace skyline::test {
namespace {

class ToastTest : public FlowTest {
protected:
    ToastTest() : FlowTest(SKYLINE_CONTENT_DIR) {}
    Toast* Shown() {
        Toast* t = world->FindObjectOfType<Toast>();
        return t && t->Panel && t->Panel->activeSelf() ? t : nullptr;
    }
};

TEST_F(ToastTest, ShowsTheNewestMessageForItsTimeInRealSeconds) {
    world->time.timeScale = 0;
    Toast::Show(*world, "first");
    Frames(1);
    Toast::Show(*world, "second");
    ASSERT_NE(Shown(), nullptr);
    EXPECT_EQ(Shown()->Message->text, "second");
    EXPECT_EQ(world->FindObjectsOfType<Toast>().size(), 1u) << "one toast serves every message";
    RealSeconds(Shown()->Seconds - 0.2f);
    EXPECT_NE(Shown(), nullptr);
    RealSeconds(0.4f);
    EXPECT_EQ(Shown(), nullptr);
}

}  // namespace
}  // namespace skyline::test
