/*
 * Drives a slider through its setters, a raw field write and the pointer, and checks the value,
 * the number of notifications and the fill's anchor. The fixture builds a fresh 0 to 100 slider
 * for each test, and its listener counts into changes, so a test can tell a silent update from a
 * reported one.
 */
#include "platform/ui/Slider.h"

#include "UiTestWorld.h"
#include "platform/ui/UiSystem.h"

#include <gtest/gtest.h>

namespace sky {
namespace {

struct SliderFixture : ::testing::Test {
    test::UiWorld w;
    Slider* slider = nullptr;
    RectTransform* fill = nullptr;
    int changes = 0;
    void SetUp() override {
        Canvas& c = w.NewCanvas();
        RectTransform& rt = w.Element("Health", c.transform(), {0, 0}, {100, 100}, {1000, 50});
        // With the pivot in the corner the rect starts at its position, so x runs from 100 to
        // 1100.
        rt.pivot = {0, 0};
        rt.gameObject().AddComponent<Image>();
        fill = &w.Element("Fill", rt.transform(), {0, 0}, {0, 0}, {0, 0});
        slider = rt.gameObject().AddComponent<Slider>();
        slider->minValue = 0;
        slider->maxValue = 100;
        slider->fillRect.Reset(fill);
        slider->onValueChanged.AddListener([this] { ++changes; });
    }
};

TEST_F(SliderFixture, ValuesAreClampedAndRounded) {
    struct Case { float set; bool whole; float got; };
    // NAN has no place in the range and must end at the minimum; infinity clamps to the maximum
    // like any large number.
    const Case cases[] = {{50, false, 50}, {150, false, 100}, {-5, false, 0}, {33.4f, true, 33}, {33.6f, true, 34},
                          {NAN, false, 0}, {INFINITY, false, 100}};
    for (const auto& c : cases) {
        slider->wholeNumbers = c.whole;
        slider->SetValue(c.set);
        EXPECT_FLOAT_EQ(slider->value(), c.got) << c.set;
    }
    // A reversed range still clamps into it.
    slider->minValue = 10;
    slider->maxValue = -10;
    // The larger bound still caps the value although it is now stored in minValue.
    slider->SetValue(50);
    EXPECT_FLOAT_EQ(slider->value(), 10);
}

TEST_F(SliderFixture, ChangesNotifyOnceAndMoveTheFill) {
    slider->SetValue(25);
    slider->SetValue(25);
    EXPECT_EQ(changes, 1);
    EXPECT_FLOAT_EQ(fill->anchorMax.x, 0.25f);
    slider->SetValueWithoutNotify(75);
    EXPECT_EQ(changes, 1);
    // A raw field write (console, scene) is clamped on the next frame and reported once.
    slider->SetValueWithoutNotify(0);
    // The write goes through reflection, past the setter, so no listener runs at that moment.
    // value() already reads 100 before the frame; the second frame shows that the report is not
    // repeated.
    const FieldInfo* field = slider->Type()->FindField("value");
    ASSERT_NE(field, nullptr);
    *static_cast<float*>(field->address(*slider)) = 500;
    EXPECT_FLOAT_EQ(slider->value(), 100);
    w.world.Frame(1.0f / 60);
    w.world.Frame(1.0f / 60);
    EXPECT_EQ(changes, 2);
    EXPECT_FLOAT_EQ(fill->anchorMax.x, 1.0f);
}

TEST_F(SliderFixture, DraggingSetsTheValueFromThePointer) {
    auto& ui = w.world.System<UiSystem>();
    // The slider spans x 100..1100 on the 1920x1080 screen.
    ui.HandlePointer({PointerEvent::Kind::Down, 1, {600, 120}});
    // (600 - 100) / 1000 is half the width, hence 50.
    EXPECT_NEAR(slider->value(), 50, 1e-3);
    ui.HandlePointer({PointerEvent::Kind::Move, 1, {5000, 900}});  // dragged far off: clamped
    EXPECT_FLOAT_EQ(slider->value(), 100);
    ui.HandlePointer({PointerEvent::Kind::Up, 1, {5000, 900}});
    slider->interactable = false;
    // The left end would give 0 if the slider still took input, so an unchanged 100 proves that
    // the press was ignored.
    ui.HandlePointer({PointerEvent::Kind::Down, 1, {100, 120}});
    EXPECT_FLOAT_EQ(slider->value(), 100);
}

}  // namespace
}  // namespace sky
