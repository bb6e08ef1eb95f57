#pragma once
// Registers the UI components (Canvas, RectTransform, CanvasGroup, Text, Image, Button,
// Slider, Toggle) and the console requests "ui" (visible widgets and labels) and "click"
// (presses a button or toggle by object path). Safe to call twice.
namespace sky {
class Registry;
void RegisterUiModule(Registry& registry);
}  // namespace sky
