#pragma once
// Creating tweens. Each returns a handle (Tween.h) to a tween that starts at the next tween
// update of the world (the current world unless one is given). Durations are seconds, >= 0;
// a duration of 0 sets the end value at the first update.
#include "platform/core/Math.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenTargets.h"

#include <functional>
#include <memory>
#include <string>

namespace sky {

class Object;
class Transform;
class World;

// Getter/setter tweens. The getter is read once, when the tween starts.
Tween DOTweenTo(std::function<float()> getter, std::function<void(float)> setter, float end, float duration,
                World* world = nullptr);
Tween DOTweenTo(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 end, float duration,
                World* world = nullptr);
Tween DOTweenTo(std::function<Quaternion()> getter, std::function<void(Quaternion)> setter, Quaternion end,
                float duration, World* world = nullptr);
Tween DOTweenTo(std::function<Color()> getter, std::function<void(Color)> setter, Color end, float duration,
                World* world = nullptr);

// World-space position of a transform; with snapping, positions round to whole units.
Tween DOMove(Transform& transform, Vector3 end, float duration, bool snapping = false);
Tween DOLocalMove(Transform& transform, Vector3 end, float duration, bool snapping = false);
Tween DORotateQuaternion(Transform& transform, Quaternion end, float duration);

// Alpha of a canvas group, material or anything else with an alpha. A target that is also
// an Object (a component) is linked; otherwise link the tween to its owner with SetLink.
Tween DOFade(AlphaTarget& target, float end, float duration, World* world = nullptr);
// For targets shared by pointer (material instances): the tween stops once the target is gone.
Tween DOFade(std::weak_ptr<AlphaTarget> target, float end, float duration, World* world = nullptr);

// How characters not yet revealed by a typed text show.
enum class ScrambleMode { None, Uppercase, Lowercase, Numerals, All, Custom };

// Types `text` into the target over the duration: characters appear one after another from
// the start. With richText, tags ("<color=red>", "</b>") are kept whole and count as no
// characters. With a scramble mode, characters not yet revealed show random ones of that
// kind (Custom: from scrambleChars); whitespace stays whitespace. Without, they are absent.
Tween DOText(TextTarget& target, std::string text, float duration, bool richText = true,
             ScrambleMode scramble = ScrambleMode::None, std::string scrambleChars = {}, World* world = nullptr);

// The text shown at `progress` (0..1) of typing `text`; `random` gives values in [0, 1).
std::string TypedText(const std::string& text, float progress, bool richText, ScrambleMode scramble,
                      const std::string& scrambleChars, const std::function<float()>& random);

// Kills every tween linked to `target`; returns how many.
int KillTweens(Object& target, bool complete = false, World* world = nullptr);
// Tweens running in the world.
int ActiveTweenCount(World* world = nullptr);

}  // namespace sky
