// Icons follow the button they sit on: a lock shows only on a locked button, and a held button
// shows its icon pressed; the shapes draw something inside the icon's rectangle.
#include "platform/ui/VectorIcon.h"

#include "UiTestWorld.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiDrawContext.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sky {
namespace {

// Records the points of every filled shape.
struct RecordingContext : UiDrawContext {
    std::vector<Vector2> points;
    int screenWidth() const override { return 1920; }
    int screenHeight() const override { return 1080; }
    float scaleFactor() const override { return 1; }
    void FillRect(const Rect&, const Color&) override {}
    void DrawImage(const Rect&, const std::shared_ptr<Texture>&, Vector2, Vector2, const Color&) override {}
    void DrawQuad(const Vector2 corners[4], const Vector2[4], const std::shared_ptr<Texture>&, const Color&) override {
        points.insert(points.end(), corners, corners + 4);
    }
    void FillConvex(const std::vector<Vector2>& p, const std::vector<Vector2>&, const std::shared_ptr<Texture>&, const Color&) override {
        points.insert(points.end(), p.begin(), p.end());
    }
    struct Stroke {
        std::vector<Vector2> points;
        bool closed;
        float width;
    };
    std::vector<Stroke> strokes;
    void StrokePolyline(const std::vector<Vector2>& p, bool closed, float width, const Color&) override {
        strokes.push_back({p, closed, width});
        points.insert(points.end(), p.begin(), p.end());
    }
    void DrawText(const Rect&, const std::vector<TextRun>&, const Color&, const TextLayout&) override {}
    void BeginDissolve(const DissolveParams&) override {}
    void EndDissolve() override {}
};

struct VectorIconFixture : ::testing::Test {
    test::UiWorld w;
    Canvas& canvas = w.NewCanvas();
    RectTransform& button = w.Element("Level2", canvas.transform(), {0.5f, 0.5f}, {0, 0}, {200, 200});
    Button* widget = button.gameObject().AddComponent<Button>();
    RectTransform& lockRect = w.Element("Lock", button.transform(), {0.5f, 0.5f}, {0, 0}, {100, 100});
    VectorIcon* lock = lockRect.gameObject().AddComponent<VectorIcon>();
};

TEST_F(VectorIconFixture, ALockShowsOnlyWhileItsButtonIsLocked) {
    lock->icon = IconShape::Lock;
    lock->visibility = IconVisibility::WhenDisabled;
    EXPECT_FALSE(lock->shown());
    widget->interactable = false;
    EXPECT_TRUE(lock->shown());
    lock->visibility = IconVisibility::Always;
    widget->interactable = true;
    EXPECT_TRUE(lock->shown());
    EXPECT_FALSE(lock->raycastTarget) << "an icon never takes the press from its button";
}

TEST_F(VectorIconFixture, HoldingTheButtonPressesTheIcon) {
    EXPECT_FALSE(lock->pressed());
    widget->SetPressed(true);
    EXPECT_TRUE(lock->pressed());
}

TEST_F(VectorIconFixture, EveryShapeDrawsInsideItsRectangle) {
    const Rect rect{100, 100, 200, 100};
    for (int i = 0; i <= static_cast<int>(IconShape::Hand); ++i) {
        SCOPED_TRACE(EnumNames<IconShape>::names[i]);
        RecordingContext ctx;
        lock->icon = static_cast<IconShape>(i);
        lock->shadowOffset = 0;
        lock->Draw(ctx, rect, 1);
        ASSERT_FALSE(ctx.points.empty());
        for (const Vector2& p : ctx.points) {
            // Fitted to the shorter side (100 px) and centred; round caps may reach a little out.
            EXPECT_NEAR(p.x, 200, 55);
            EXPECT_NEAR(p.y, 150, 55);
        }
    }
}

// Round buttons and the stick ring: an outline built of separate pieces shows seams at every
// joint (a dotted ring), and one with few points shows corners at 1920x1080.
TEST_F(VectorIconFixture, ARoundOutlineIsOneSmoothClosedStroke) {
    Image* ring = lockRect.gameObject().AddComponent<Image>();
    ring->cornerRadius = 100;
    ring->outlineWidth = 6;
    ring->outlineColor = {1, 1, 1, 1};
    RecordingContext ctx;
    const Rect rect{0, 0, 200, 200};
    ring->Draw(ctx, rect, 1);
    ASSERT_EQ(ctx.strokes.size(), 1u) << ctx.points.size();
    const auto& s = ctx.strokes[0];
    EXPECT_TRUE(s.closed);
    EXPECT_FLOAT_EQ(s.width, 6);
    for (size_t i = 0; i < s.points.size(); ++i) {
        const Vector2 p = s.points[i], q = s.points[(i + 1) % s.points.size()];
        EXPECT_NEAR(std::hypot(p.x - 100, p.y - 100), 97, 0.5f) << "on the band's centre line";
        EXPECT_LE(std::hypot(q.x - p.x, q.y - p.y), 4.0f) << "segment " << i;
    }
}

}  // namespace
}  // namespace sky
