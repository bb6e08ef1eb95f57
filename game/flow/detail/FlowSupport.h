#pragma once
// Helpers shared by the flow components; not part of the module's public surface.
#include "platform/core/Component.h"
#include "platform/core/World.h"
#include "platform/tween/Tweens.h"

#include <string>

namespace sky {
class CanvasGroup;
class Text;
class Transform;
}  // namespace sky

namespace vantora {
class AddsCalling;
}

namespace skyline::detail {

// The time scale panels hold the game at: close enough to a stop, yet never 0, so that
// physics and game-time waits keep a well-defined (tiny) rate.
inline constexpr float kHeldTimeScale = 0.0001f;

// The ad facade of the loaded scenes, or nullptr; every caller skips its call then.
vantora::AddsCalling* Facade();

// Shortest plain decimal form of a number ("4.5", "9", "12").
std::string PlainNumber(float value);

// Types `message` into `label` over `seconds` of real time (rich-text tags kept whole, the
// unrevealed part scrambled as given). Replaces a typing tween still running on the label.
sky::Tween TypeText(sky::Text& label, const std::string& message, float seconds, sky::ScrambleMode scramble);

// Tweens a canvas group's alpha to `end` over `seconds`, in real time when `realtime`.
sky::Tween FadeGroup(sky::CanvasGroup& group, float end, float seconds, bool realtime);

// The player manager of the loaded scenes (the hero module's component, looked up by its
// registered name so that the flow does not depend on that module), or nullptr.
sky::Component* FindPlayerManager(sky::World& world);
// Gives the current player the position and rotation of `target` through the player
// manager's "SetPosition"; false when there is no player manager.
bool MovePlayerTo(sky::World& world, sky::Transform& target);

// Instantiates the template at `path` (relative to the content root) and keeps it across scene
// loads, for the notices that appear over every screen. Content without the template (tests'
// own content folders) places nothing: nullptr, as when the template fails to load.
sky::GameObject* PlaceSurvivingTemplate(sky::World& world, const char* path);

}  // namespace skyline::detail
