/*
 * Builds tweens from closures and hands them to the world's TweenSystem. Make creates and queues
 * the state; MakeValue adds a start value that begin fills when the tween starts and apply blends
 * towards the end. The helpers for transforms, alpha and text capture raw or weak pointers, so
 * they also tie the tween's life to its target where they can. TypedText keeps no state between
 * calls: DOText calls it on each step, and it scans the text twice, once to count characters and
 * once to write them.
 */
#include "platform/tween/Tweens.h"

#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/tween/detail/TweenSystem.h"

#include <cctype>
#include <cmath>
#include <stdexcept>

namespace sky {

using detail::TweenState;
using detail::TweenSystem;

namespace {

// A given world wins over the current one. Creating a tween with neither throws, while KillTweens
// and ActiveTweenCount answer 0.
World& Resolve(World* world) {
    World* w = world ? world : World::Current();
    if (!w) throw std::logic_error("a tween needs a World");
    return *w;
}

Tween Make(World& world, float duration, std::function<void()> begin, std::function<void(float)> apply) {
    auto s = std::make_shared<TweenState>();
    s->world = &world;
    // Negative, infinite and NaN durations become 0, so the tween ends on its first played step.
    s->duration = std::isfinite(duration) ? std::max(0.0f, duration) : 0.0f;
    s->begin = std::move(begin);
    s->apply = std::move(apply);
    // The system's list and the returned handle share the state, so dropping the handle does not
    // stop the tween.
    world.System<TweenSystem>().Add(s);
    return Tween(std::move(s));
}

template <class V, class Lerp>
Tween MakeValue(World& world, std::function<V()> getter, std::function<void(V)> setter, V end, float duration, Lerp lerp) {
    // Shared because begin writes it and apply reads it from two separate closures; a plain
    // captured value would give each its own copy.
    auto start = std::make_shared<V>();
    return Make(
        world, duration, [getter, start] { *start = getter(); },
        [setter, start, end, lerp](float e) { setter(lerp(*start, end, e)); });
}

// Rounds only the position being written, never the stored start, so rounding does not build up
// from step to step. Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
Vector3 Snap(Vector3 v, bool snapping) { return snapping ? Vector3(std::round(v.x), std::round(v.y), std::round(v.z)) : v; }

}  // namespace

Tween DOTweenTo(std::function<float()> getter, std::function<void(float)> setter, float end, float duration, World* world) {
    return MakeValue<float>(Resolve(world), std::move(getter), std::move(setter), end, duration,
                            [](float a, float b, float e) { return a + (b - a) * e; });
}

Tween DOTweenTo(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 end, float duration,
                World* world) {
    return MakeValue<Vector3>(Resolve(world), std::move(getter), std::move(setter), end, duration,
                              [](const Vector3& a, const Vector3& b, float e) { return a + (b - a) * e; });
}

Tween DOTweenTo(std::function<Quaternion()> getter, std::function<void(Quaternion)> setter, Quaternion end, float duration,
                World* world) {
    return MakeValue<Quaternion>(Resolve(world), std::move(getter), std::move(setter), end, duration,
                                 [](const Quaternion& a, const Quaternion& b, float e) {
                                     // Unlike the other blends, this one holds at the end rotation
                                     // once e reaches 1, so an ease that overshoots to 1.1 still
                                     // gives b. Normalizing keeps the blended result a unit
                                     // quaternion.
                                     return e >= 1 ? b : glm::normalize(glm::slerp(a, b, e));
                                 });
}

Tween DOTweenTo(std::function<Color()> getter, std::function<void(Color)> setter, Color end, float duration, World* world) {
    return MakeValue<Color>(Resolve(world), std::move(getter), std::move(setter), end, duration,
                            [](const Color& a, const Color& b, float e) {
                                // Channels can leave the range of their two ends while an ease
                                // overshoots: from 0 to 1, e = 1.1 gives 1.1.
                                return Color{a.r + (b.r - a.r) * e, a.g + (b.g - a.g) * e, a.b + (b.b - a.b) * e,
                                             a.a + (b.a - a.a) * e};
                            });
}

Tween DOMove(Transform& transform, Vector3 end, float duration, bool snapping) {
    Transform* t = &transform;
    // Safe to capture: the link kills the tween before the transform can be read after its end.
    Tween tw = DOTweenTo([t] { return t->position(); }, [t, snapping](Vector3 p) { t->SetPosition(Snap(p, snapping)); },
                         end, duration, &transform.world());
    return tw.SetLink(transform);
}

Tween DOLocalMove(Transform& transform, Vector3 end, float duration, bool snapping) {
    Transform* t = &transform;
    Tween tw = DOTweenTo([t] { return t->localPosition(); },
                         [t, snapping](Vector3 p) { t->SetLocalPosition(Snap(p, snapping)); }, end, duration,
                         &transform.world());
    return tw.SetLink(transform);
}

Tween DORotateQuaternion(Transform& transform, Quaternion end, float duration) {
    Transform* t = &transform;
    Tween tw = DOTweenTo([t] { return t->rotation(); }, [t](Quaternion q) { t->SetRotation(q); }, end, duration,
                         &transform.world());
    return tw.SetLink(transform);
}

Tween DOFade(AlphaTarget& target, float end, float duration, World* world) {
    AlphaTarget* a = &target;
    Tween tw = DOTweenTo([a] { return a->GetAlpha(); }, [a](float v) { a->SetAlpha(v); }, end, duration, world);
    // The cast goes from the interface across to Object and gives null when the target is not one.
    // The closures then hold a bare pointer that nothing here guards, so the target must outlive
    // the tween or the caller must link it.
    if (auto* obj = dynamic_cast<Object*>(&target)) tw.SetLink(*obj);
    return tw;
}

Tween DOFade(std::weak_ptr<AlphaTarget> target, float end, float duration, World* world) {
    auto start = std::make_shared<float>(0.0f);
    Tween tw = Make(
        Resolve(world), duration,
        [target, start] {
            // The target is locked for each access rather than held, so the tween never keeps it
            // alive between steps.
            if (auto t = target.lock()) *start = t->GetAlpha();
        },
        [target, start, end](float e) {
            if (auto t = target.lock()) t->SetAlpha(*start + (end - *start) * e);
        });
    // A weak_ptr that was never set also reports expired, so this flag marks the tweens whose
    // weakLink counts.
    tw.state()->weakLinked = true;
    tw.state()->weakLink = target;
    return tw;
}

Tween DOText(TextTarget& target, std::string text, float duration, bool richText, ScrambleMode scramble,
             std::string scrambleChars, World* worldPtr) {
    World& world = Resolve(worldPtr);
    TextTarget* t = &target;
    World* w = &world;
    Tween tw = Make(
        world, duration, [] {},
        [t, w, text = std::move(text), richText, scramble, chars = std::move(scrambleChars)](float e) {
            // The cap keeps the random value below 1, the range TypedText expects.
            t->SetText(TypedText(text, e, richText, scramble, chars, [w] { return std::min(w->random.value(), 0.999999f); }));
        });
    if (auto* obj = dynamic_cast<Object*>(&target)) tw.SetLink(*obj);
    return tw;
}

namespace {

// Length in bytes of the UTF-8 sequence starting with `lead` (1 for stray bytes).
size_t Utf8Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    // The leading one bits give the length: 0xC3 is 11000011, which shifted right by 5 leaves 110,
    // a two-byte sequence. A stray continuation byte such as 0x80 falls through to 1, so a scan
    // still moves on.
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    if ((lead >> 3) == 0x1E) return 4;
    return 1;
}

// Length of a rich-text tag at s[i] ("<b>", "</color>", "<size=20>"), or 0 when none starts there.
size_t TagLength(const std::string& s, size_t i) {
    if (s[i] != '<') return 0;
    size_t j = i + 1;
    if (j < s.size() && s[j] == '/') ++j;
    // A letter must follow, so "<3" and "a < b" stay ordinary text.
    if (j >= s.size() || !std::isalpha(static_cast<unsigned char>(s[j]))) return 0;
    for (; j < s.size(); ++j) {
        if (s[j] == '>') return j - i + 1;
        // Another "<" or a line break before the closing ">" means this is no tag; the "<" then
        // counts as a visible character.
        if (s[j] == '<' || s[j] == '\n') return 0;
    }
    return 0;
}

const std::string& ScrambleSet(ScrambleMode mode, const std::string& custom) {
    static const std::string upper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    static const std::string lower = "abcdefghijklmnopqrstuvwxyz";
    static const std::string digits = "0123456789";
    static const std::string all = upper + lower + digits;
    switch (mode) {
        case ScrambleMode::Uppercase: return upper;
        case ScrambleMode::Lowercase: return lower;
        case ScrambleMode::Numerals: return digits;
        case ScrambleMode::All: return all;
        // Custom falls back to uppercase when empty, so every mode but None yields a set with
        // characters in it, which the set.size() - 1 in TypedText relies on. The result may refer
        // to the caller's string, which must outlive its use.
        case ScrambleMode::Custom: return custom.empty() ? upper : custom;
        case ScrambleMode::None: break;
    }
    return custom;
}

}  // namespace

// Progress is shared out over visible characters, not bytes. "Hi <b>you</b>" has 6 with richText,
// so at 0.5 three are shown and, without scramble, the result is "Hi <b></b>".
std::string TypedText(const std::string& text, float progress, bool richText, ScrambleMode scramble,
                      const std::string& scrambleChars, const std::function<float()>& random) {
    // Count the visible characters first: tags take no share of the duration.
    size_t visible = 0;
    for (size_t i = 0; i < text.size();) {
        size_t tag = richText ? TagLength(text, i) : 0;
        if (tag) {
            i += tag;
            continue;
        }
        i += Utf8Length(static_cast<unsigned char>(text[i]));
        ++visible;
    }
    float p = std::clamp(progress, 0.0f, 1.0f);
    // Rounds down, so a character appears only once its whole share has passed: 5 characters at
    // 0.5 show 2, and at 0.99 show 4.
    size_t shown = p >= 1 ? visible : static_cast<size_t>(std::floor(p * static_cast<float>(visible)));
    const std::string& set = ScrambleSet(scramble, scrambleChars);
    std::string out;
    out.reserve(text.size());
    size_t index = 0;
    for (size_t i = 0; i < text.size();) {
        size_t tag = richText ? TagLength(text, i) : 0;
        if (tag) {
            // Every tag is kept, revealed or not, so the markup always stays balanced.
            out.append(text, i, tag);
            i += tag;
            continue;
        }
        // Cuts the length to the bytes left, for a multi-byte sequence that is broken off at the
        // end of the text.
        size_t len = std::min(Utf8Length(static_cast<unsigned char>(text[i])), text.size() - i);
        if (index < shown) {
            out.append(text, i, len);
        } else if (scramble != ScrambleMode::None) {
            unsigned char ch = static_cast<unsigned char>(text[i]);
            if (len == 1 && std::isspace(ch)) {
                out += text[i];
            } else {
                // Scales the random value to an index: 0.5 with 26 letters gives 13, which is "N".
                // The min below covers a product that reaches the set's size.
                size_t k = static_cast<size_t>(random() * static_cast<float>(set.size()));
                out += set[std::min(k, set.size() - 1)];
            }
        }
        i += len;
        // Counts in the same units as the first pass, so both must step over tags and sequences
        // alike.
        ++index;
    }
    return out;
}

int KillTweens(Object& target, bool complete, World* world) {
    World* w = world ? world : World::Current();
    if (!w) return 0;
    // A world that has no tween system gives 0.
    auto* s = w->FindSystem<TweenSystem>();
    return s ? s->KillLinked(target, complete) : 0;
}

int ActiveTweenCount(World* world) {
    World* w = world ? world : World::Current();
    if (!w) return 0;
    auto* s = w->FindSystem<TweenSystem>();
    return s ? s->activeCount() : 0;
}

}  // namespace sky
