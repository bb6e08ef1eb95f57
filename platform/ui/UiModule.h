#pragma once
// Registers the UI components (Canvas, RectTransform, CanvasGroup, Text, Image, Button,
// Slider, Toggle) and the console requests "ui" (visible widgets and labels), "click"
// (presses a button or toggle by object path, skipping hit-testing), "tap" and "pointer"
// (hit-tested presses and drags at screen points, as a finger makes them; PointerInput.h).
// Safe to call twice.
namespace sky {
class Registry;
void RegisterUiModule(Registry& registry);
}  // namespace sky
