#pragma once
// The blended pose of an Animator for one frame: a local rotation per bone of the humanoid
// figure and an offset of the figure's root (hips) from the object's origin.
//
// The renderer poses an articulated figure of primitives with it: each bone's rotation is
// relative to its parent bone in the figure's rest pose (identity = rest pose, arms down,
// legs straight, facing +Z). Bones that no playing clip animates stay at identity.
#include "platform/core/Math.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace sky {

// Parent chain of the figure: Hips -> Spine -> Head; Spine -> upper arm -> lower arm -> hand;
// Hips -> upper leg -> lower leg -> foot.
enum class Bone : int {
    Hips,
    Spine,
    Head,
    LeftUpperArm,
    LeftLowerArm,
    LeftHand,
    RightUpperArm,
    RightLowerArm,
    RightHand,
    LeftUpperLeg,
    LeftLowerLeg,
    LeftFoot,
    RightUpperLeg,
    RightLowerLeg,
    RightFoot,
    Count
};

inline constexpr size_t kBoneCount = static_cast<size_t>(Bone::Count);

// The bone names used in clip files, in the order of Bone.
inline constexpr std::array<std::string_view, kBoneCount> kBoneNames = {
    "Hips",          "Spine",         "Head",         "LeftUpperArm", "LeftLowerArm",
    "LeftHand",      "RightUpperArm", "RightLowerArm", "RightHand",   "LeftUpperLeg",
    "LeftLowerLeg",  "LeftFoot",      "RightUpperLeg", "RightLowerLeg", "RightFoot"};

inline std::string_view BoneName(Bone b) { return kBoneNames[static_cast<size_t>(b)]; }
inline std::optional<Bone> BoneFromName(std::string_view name) {
    for (size_t i = 0; i < kBoneCount; ++i)
        if (kBoneNames[i] == name) return static_cast<Bone>(i);
    return std::nullopt;
}

struct Pose {
    // Local rotation of each bone, indexed by Bone.
    std::array<Quaternion, kBoneCount> rotations;
    // Offset of the hips from the object's origin in the object's local space, in metres
    // (crouching lowers it, a run cycle bobs it). Not root motion: the object does not move.
    Vector3 rootOffset{0, 0, 0};

    Pose() { rotations.fill(Quaternion(1, 0, 0, 0)); }
    const Quaternion& operator[](Bone b) const { return rotations[static_cast<size_t>(b)]; }
    Quaternion& operator[](Bone b) { return rotations[static_cast<size_t>(b)]; }
};

}  // namespace sky
