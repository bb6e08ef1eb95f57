/*
 * Turns a clip's JSON document into curves and events, and samples those curves at a given time.
 * Loading checks everything up front: key times must rise and lie inside the clip, so sampling can
 * search them without checks of its own. Rotation curves get an extra pass that puts neighbouring
 * keys on the same hemisphere and then bakes each segment's angle. The three Sample methods share
 * one pattern: a fallback for an empty curve, clamping at both ends, then a segment lookup and a
 * blend.
 */
#include "platform/animation/AnimationClip.h"

#include "platform/reflect/JsonReader.h"
#include "platform/reflect/SceneLoader.h"

#include <algorithm>
#include <cmath>

namespace sky {

namespace {

// The caller must have ruled out times at or beyond either end key, which is why each Sample
// clamps first. Otherwise the index would fall before the first key or keys[i + 1] past the last.
// With keys at 0, 0.5 and 2 and t = 0.8, the search stops at the key at 2, so i = 1 and u = 0.3 /
// 1.5 = 0.2.
template <class V> size_t FindSegment(const std::vector<Keyframe<V>>& keys, float t, float& u) {
    // Index i of the segment [i, i+1] holding t; u in 0..1 along it.
    auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float x, const Keyframe<V>& k) { return x < k.time; });
    size_t i = static_cast<size_t>(it - keys.begin()) - 1;
    float span = keys[i + 1].time - keys[i].time;
    u = span > 0 ? (t - keys[i].time) / span : 1.0f;
    return i;
}

// glm::slerp's result to float rounding, for the pose's hot loop: sin((1-u)θ) comes from the
// angle sum with the sine and cosine of uθ taken in one call, and sin θ from the cosine, so a
// sample costs one acos and one sincos instead of an acos and three sines.
Quaternion Slerp(const Quaternion& x, Quaternion y, float u) {
    float c = glm::dot(x, y);
    if (c < 0) {  // the short way round
        y = -y;
        c = -c;
    }
    // Nearly equal rotations have a sine close to 0, and dividing by it would ruin the weights, so
    // the components are blended linearly. This also keeps a dot product rounded above 1 away from
    // acos.
    if (c > 1 - glm::epsilon<float>()) return Quaternion(glm::mix(x.w, y.w, u), glm::mix(x.x, y.x, u), glm::mix(x.y, y.y, u), glm::mix(x.z, y.z, u));
    const float angle = std::acos(c);
    float s = 0, co = 0;
    ::sincosf(u * angle, &s, &co);
    // (1 - c)(1 + c) is 1 - c², the squared sine of the angle. For keys with c = 0.5 (60 degrees)
    // and u = 0.5, s is 0.5 and co is 0.866, so w1 = 0.5 / 0.866 = 0.577 and w0 = 0.866 - 0.5 *
    // 0.577 = 0.577: equal weights, as expected halfway.
    const float w1 = s / std::sqrt((1 - c) * (1 + c));
    const float w0 = co - c * w1;
    return x * w0 + y * w1;
}

// [t, a, b, c...]: a key of `n` values after the time.
std::vector<float> ReadKey(JsonReader& r, const nlohmann::json& j, size_t n) {
    r.RequireArray(j);
    if (j.size() != n + 1) r.Fail("expected [time, " + std::to_string(n) + (n == 1 ? " value]" : " values]"));
    std::vector<float> out;
    for (size_t i = 0; i <= n; ++i) {
        auto atValue = r.Enter(i);
        out.push_back(r.Number(j[i]));
    }
    return out;
}

// Shared by every curve type: `n` is the number of values after the time, and `make` builds the
// key's value from the whole row, where k[0] is the time and the values start at k[1].
template <class V, class Make>
void ReadKeys(JsonReader& r, const nlohmann::json& j, size_t n, float length, std::vector<Keyframe<V>>& out, Make make) {
    r.RequireArray(j);
    if (j.empty()) r.Fail("a curve needs at least one key");
    // Starts below 0 so that a first key at time 0 passes the strictly increasing test.
    float last = -1;
    for (size_t i = 0; i < j.size(); ++i) {
        auto atKey = r.Enter(i);
        auto k = ReadKey(r, j[i], n);
        // The small margin admits a last key that rounding has pushed just past the clip's length.
        if (k[0] < 0 || k[0] > length + 1e-4f) r.Fail("key time " + std::to_string(k[0]) + " is outside the clip (0 to length)");
        if (k[0] <= last) r.Fail("key times must increase");
        last = k[0];
        out.push_back({k[0], make(k)});
    }
}

void ReadVectorCurve(JsonReader& r, const nlohmann::json& j, float length, Vector3Curve& c) {
    ReadKeys(r, j, 3, length, c.keys, [](const std::vector<float>& k) { return Vector3(k[1], k[2], k[3]); });
}
void ReadRotationCurve(JsonReader& r, const nlohmann::json& j, float length, RotationCurve& c) {
    ReadKeys(r, j, 3, length, c.keys, [](const std::vector<float>& k) { return Quat::Euler(k[1], k[2], k[3]); });
    // Neighbouring keys on the same hemisphere, so interpolation takes the short way.
    for (size_t i = 1; i < c.keys.size(); ++i)
        if (glm::dot(c.keys[i - 1].value, c.keys[i].value) < 0) c.keys[i].value = -c.keys[i].value;
    // Must follow the sign flips: a segment baked earlier could hold sign -1 for a key that has
    // since been negated, and the two would cancel and send the turn the long way round.
    c.Bake();
}

OpArg ReadEventArg(JsonReader& r, const nlohmann::json& j) {
    if (j.is_boolean()) return j.get<bool>();
    // Tested before is_number, which is also true for integers: 2 stays an integer while 2.0
    // becomes a float.
    if (j.is_number_integer()) return r.Integer(j);
    if (j.is_number()) return r.Number(j);
    if (j.is_string()) return j.get<std::string>();
    if (j.is_null()) return std::monostate{};
    r.Fail("an event argument is a bool, number or string");
}

}  // namespace

Vector3 Vector3Curve::Sample(float t) const {
    if (keys.empty()) return Vector3(0);
    // These two tests also settle a curve with a single key, so the segment lookup below has at
    // least two keys to work with.
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    float u = 0;
    size_t i = FindSegment(keys, t, u);
    return keys[i].value + (keys[i + 1].value - keys[i].value) * u;
}

Quaternion RotationCurve::Sample(float t) const {
    if (keys.empty()) return Quat::Identity();
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    float u = 0;
    size_t i = FindSegment(keys, t, u);
    const Quaternion& x = keys[i].value;
    // The key count is the only sign of a missing or outdated bake that is checked here. Changing
    // a key's value without changing the count leaves the old segment in use until Bake runs
    // again.
    if (segments.size() + 1 != keys.size()) return Slerp(x, keys[i + 1].value, u);
    const Segment& g = segments[i];
    const Quaternion y = keys[i + 1].value * g.sign;
    // An angle of 0 marks keys too close for slerp. The formula below would then give y no weight
    // and hold x until the next key, so the blend is linear.
    if (g.angle == 0) return Quaternion(glm::mix(x.w, y.w, u), glm::mix(x.x, y.x, u), glm::mix(x.y, y.y, u), glm::mix(x.z, y.z, u));
    float s = 0, co = 0;
    ::sincosf(u * g.angle, &s, &co);
    const float w1 = s * g.invSin;
    return x * (co - g.cos * w1) + y * w1;
}

void RotationCurve::Bake() {
    segments.clear();
    // Written as i + 1 < size because size() - 1 would wrap round to a huge number for an empty
    // curve.
    for (size_t i = 0; i + 1 < keys.size(); ++i) {
        Segment g;
        float c = glm::dot(keys[i].value, keys[i + 1].value);
        if (c < 0) {
            g.sign = -1;
            c = -c;
        }
        g.cos = c;
        // Uses the same threshold as Slerp, so baked and unbaked curves choose the same kind of
        // blend. A dot product of -0.5 is stored as sign -1, cos 0.5, angle 1.047 and invSin
        // 1.155.
        if (!(c > 1 - glm::epsilon<float>())) {
            g.angle = std::acos(c);
            g.invSin = 1 / std::sqrt((1 - c) * (1 + c));
        }
        segments.push_back(g);
    }
}

float FloatCurve::Sample(float t) const {
    if (keys.empty()) return 0;
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    float u = 0;
    size_t i = FindSegment(keys, t, u);
    return keys[i].value + (keys[i + 1].value - keys[i].value) * u;
}

std::shared_ptr<AnimationClip> AnimationClip::FromJson(const nlohmann::json& doc, const std::string& file) {
    JsonReader r(file);
    r.AllowKeys(doc, {"name", "length", "loop", "rootMotion", "bones", "rootOffset", "properties", "events"});
    auto clip = std::make_shared<AnimationClip>();
    clip->path = file;
    clip->name = r.String(doc, "name", std::filesystem::path(file).stem().string());
    {
        auto atLength = r.Enter("length");
        clip->length = r.Number(r.Required(doc, "length"));
        // Read before any curve or event, since their times are checked against it.
        if (!(clip->length > 0)) r.Fail("length must be above 0 seconds");
    }
    clip->loop = r.Bool(doc, "loop", false);
    const float len = clip->length;
    if (doc.contains("rootMotion")) {
        auto atRootMotion = r.Enter("rootMotion");
        const auto& rm = doc["rootMotion"];
        r.AllowKeys(rm, {"position", "rotation"});
        if (rm.contains("position")) {
            auto atPosition = r.Enter("position");
            ReadVectorCurve(r, rm["position"], len, clip->rootPosition);
        }
        if (rm.contains("rotation")) {
            auto atRotation = r.Enter("rotation");
            ReadRotationCurve(r, rm["rotation"], len, clip->rootRotation);
        }
    }
    if (doc.contains("bones")) {
        auto atBones = r.Enter("bones");
        r.RequireObject(doc["bones"]);
        for (auto it = doc["bones"].begin(); it != doc["bones"].end(); ++it) {
            auto atBone = r.Enter(it.key());
            auto bone = BoneFromName(it.key());
            if (!bone) {
                std::string known;
                for (auto n : kBoneNames) known += (known.empty() ? "" : ", ") + std::string(n);
                r.Fail("unknown bone '" + it.key() + "' (bones: " + known + ")");
            }
            ReadRotationCurve(r, it.value(), len, clip->bones[static_cast<size_t>(*bone)]);
            // Set per bone, so an empty "bones" object does not count as a pose. Bones the file
            // leaves out keep an empty curve, which samples to the identity rotation.
            clip->m_hasPose = true;
        }
    }
    if (doc.contains("rootOffset")) {
        auto atRootOffset = r.Enter("rootOffset");
        ReadVectorCurve(r, doc["rootOffset"], len, clip->rootOffset);
        clip->m_hasPose = true;
    }
    if (doc.contains("properties")) {
        auto atProperties = r.Enter("properties");
        r.RequireArray(doc["properties"]);
        for (size_t i = 0; i < doc["properties"].size(); ++i) {
            auto atProperty = r.Enter(i);
            const auto& p = doc["properties"][i];
            r.AllowKeys(p, {"path", "component", "field", "keys"});
            PropertyCurve pc;
            pc.path = r.String(p, "path", "");
            {
                auto atComponent = r.Enter("component");
                pc.component = r.String(r.Required(p, "component"));
            }
            {
                auto atField = r.Enter("field");
                pc.field = r.String(r.Required(p, "field"));
            }
            auto atKeys = r.Enter("keys");
            ReadKeys(r, r.Required(p, "keys"), 1, len, pc.curve.keys, [](const std::vector<float>& k) { return k[1]; });
            clip->properties.push_back(std::move(pc));
        }
    }
    if (doc.contains("events")) {
        auto atEvents = r.Enter("events");
        r.RequireArray(doc["events"]);
        for (size_t i = 0; i < doc["events"].size(); ++i) {
            auto atEvent = r.Enter(i);
            const auto& e = doc["events"][i];
            r.AllowKeys(e, {"time", "function", "arg"});
            AnimationEvent ev;
            {
                auto atTime = r.Enter("time");
                ev.time = r.Number(r.Required(e, "time"));
                // Unlike keys, events get no rounding margin at the end: in a clip of 1 second, an
                // event at 1.00005 is refused where a key would be accepted.
                if (ev.time < 0 || ev.time > len) r.Fail("event time is outside the clip (0 to length)");
            }
            {
                auto atFunction = r.Enter("function");
                ev.function = r.String(r.Required(e, "function"));
                if (ev.function.empty()) r.Fail("an event needs a function name");
            }
            if (e.contains("arg")) {
                auto atArg = r.Enter("arg");
                ev.argument = ReadEventArg(r, e["arg"]);
            }
            clip->events.push_back(std::move(ev));
        }
        // Events may stand in any order in the file. The stable sort keeps file order among events
        // with the same time.
        std::stable_sort(clip->events.begin(), clip->events.end(),
                         [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    }
    return clip;
}

// `file` is the location read from, while `displayName` becomes the clip's path and appears in
// load errors.
std::shared_ptr<AnimationClip> AnimationClip::Load(const std::filesystem::path& file, const std::string& displayName) {
    return FromJson(ReadJsonFile(file, displayName), displayName);
}

}  // namespace sky
