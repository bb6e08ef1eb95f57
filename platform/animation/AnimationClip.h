#pragma once
// An animation clip read from a JSON file in content/ (format: docs/animation.md).
//
// A clip has a length in seconds, a loop flag, root-motion curves (how far the character's
// root moves and turns), pose tracks (per-bone local rotations for the renderer), an optional
// root-offset track, float curves that drive component fields, and named events. Clips are
// immutable once loaded and shared by every animator that plays them.
#include "platform/animation/Pose.h"
#include "platform/core/Assets.h"
#include "platform/core/Math.h"
#include "platform/core/SceneEvent.h"
#include "platform/reflect/FieldTraits.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace sky {

class World;

template <class V> struct Keyframe {
    float time = 0;  // seconds from the clip's start, 0..length
    V value{};
};

// Keys sorted by time; sampling clamps outside the first and last key.
struct Vector3Curve {
    std::vector<Keyframe<Vector3>> keys;
    bool empty() const { return keys.empty(); }
    Vector3 Sample(float t) const;
};
struct RotationCurve {
    std::vector<Keyframe<Quaternion>> keys;
    bool empty() const { return keys.empty(); }
    Quaternion Sample(float t) const;
    // Works out each segment's angle once so a sample costs one sincos. The clip loader calls
    // it; code that fills or changes `keys` calls it again afterwards (a curve whose key count
    // no longer matches samples without it). Samples agree to float rounding either way.
    void Bake();

    struct Segment {
        float cos = 1;       // of the angle between the two keys, after the short-way flip
        float angle = 0;     // radians; 0 = keys too close, interpolated linearly
        float invSin = 0;    // 1 / sin(angle)
        float sign = 1;      // -1 when the second key is negated to take the short way
    };
    std::vector<Segment> segments;  // one per pair of neighbouring keys, from Bake
};
struct FloatCurve {
    std::vector<Keyframe<float>> keys;
    bool empty() const { return keys.empty(); }
    float Sample(float t) const;
};

// Calls `function` on the components of the animator's object when playback passes `time`.
struct AnimationEvent {
    float time = 0;
    std::string function;
    OpArg argument;  // monostate when the event has none
};

// Drives a numeric field of a component on the animator's object or a child of it.
struct PropertyCurve {
    std::string path;       // child path from the animator's object; "" = the object itself
    std::string component;  // registered component type name
    std::string field;      // a float, int or bool field of that component
    FloatCurve curve;
};

class AnimationClip {
public:
    std::string name;     // "name" in the file, else the file's stem
    std::string path;     // content path it was loaded from ("" for clips made in code)
    float length = 1;     // seconds, > 0
    bool loop = false;
    Vector3Curve rootPosition;   // root position in the clip's start frame, metres
    RotationCurve rootRotation;  // root rotation relative to the clip's start
    std::array<RotationCurve, kBoneCount> bones;
    Vector3Curve rootOffset;
    std::vector<PropertyCurve> properties;
    std::vector<AnimationEvent> events;  // sorted by time

    bool hasRootMotion() const { return !rootPosition.empty() || !rootRotation.empty(); }
    bool hasPose() const { return m_hasPose; }

    // Parses a clip document; throws LoadError naming `file` and the JSON path.
    static std::shared_ptr<AnimationClip> FromJson(const nlohmann::json& doc, const std::string& file);
    // Reads a clip file; throws LoadError.
    static std::shared_ptr<AnimationClip> Load(const std::filesystem::path& file, const std::string& displayName);

private:
    bool m_hasPose = false;
};

// Registers the asset loaders of clips, controllers and override controllers on the world's
// Assets. Idempotent; the animation system and scene fields that name these assets call it.
void EnsureAnimationAssets(World& world);

namespace detail {
// Reads an AssetRef field of an animation asset type after making sure the loading world has
// the loaders: scene files can name clips and controllers before any animator exists.
void PrepareAnimationAssetRead(LoadContext& c);
template <class T> struct AnimationAssetFieldTraits {
    static std::string Name() { return "Asset"; }
    static void Read(AssetRef<T>& a, const nlohmann::json& j, LoadContext& c) {
        a.asset.reset();
        a.path.clear();
        if (j.is_null()) return;
        PrepareAnimationAssetRead(c);
        auto loaded = codec::ReadAsset(j, c, a.path, [&c](std::string_view p, std::string& err) {
            return std::static_pointer_cast<void>(c.assets().template Load<T>(p, &err));
        });
        a.asset = std::static_pointer_cast<T>(loaded);
    }
    static nlohmann::json Write(const AssetRef<T>& a, const SaveContext&) {
        return a.path.empty() ? nlohmann::json(nullptr) : nlohmann::json(a.path);
    }
};
}  // namespace detail

template <> struct FieldTraits<AssetRef<AnimationClip>> : detail::AnimationAssetFieldTraits<AnimationClip> {};

}  // namespace sky
