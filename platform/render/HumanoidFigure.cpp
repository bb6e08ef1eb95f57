#include "platform/render/HumanoidFigure.h"

#include "platform/core/Transform.h"
#include "platform/reflect/Registry.h"
#include "platform/render/RenderFrame.h"

#include <glm/gtc/matrix_transform.hpp>

#if SKY_HAS_ANIMATION_POSE
#include "platform/animation/Animator.h"
#endif

namespace sky {

namespace {

enum class Part { Skin, Shirt, Pants, Shoe };
enum class Shape { Cube, Sphere, Capsule, Cylinder };

struct BoneDef {
    const char* name;
    int parent;
    Vector3 joint;  // rest offset from the parent's joint, figure units (1.85 tall)
};

// The animator's bone order. Left is -X (the figure faces +Z).
const BoneDef kBones[] = {
    {"Hips", -1, {0, 0.95f, 0}},
    {"Spine", 0, {0, 0.08f, 0}},
    {"Head", 1, {0, 0.60f, 0}},
    {"LeftUpperArm", 1, {-0.25f, 0.52f, 0}},
    {"LeftLowerArm", 3, {0, -0.30f, 0}},
    {"LeftHand", 4, {0, -0.27f, 0}},
    {"RightUpperArm", 1, {0.25f, 0.52f, 0}},
    {"RightLowerArm", 6, {0, -0.30f, 0}},
    {"RightHand", 7, {0, -0.27f, 0}},
    {"LeftUpperLeg", 0, {-0.10f, -0.05f, 0}},
    {"LeftLowerLeg", 9, {0, -0.42f, 0}},
    {"LeftFoot", 10, {0, -0.42f, 0}},
    {"RightUpperLeg", 0, {0.10f, -0.05f, 0}},
    {"RightLowerLeg", 12, {0, -0.42f, 0}},
    {"RightFoot", 13, {0, -0.42f, 0}},
};
constexpr size_t kFigureBoneCount = std::size(kBones);

struct PartDef {
    int bone;
    Shape shape;
    Vector3 centre;  // from the bone's joint
    Vector3 scale;
    Part part;
};

const PartDef kParts[] = {
    {0, Shape::Cube, {0, 0, 0}, {0.34f, 0.18f, 0.20f}, Part::Pants},
    {1, Shape::Cube, {0, 0.13f, 0}, {0.31f, 0.27f, 0.18f}, Part::Shirt},
    {1, Shape::Cube, {0, 0.40f, 0}, {0.40f, 0.30f, 0.22f}, Part::Shirt},
    {2, Shape::Cylinder, {0, -0.02f, 0}, {0.09f, 0.04f, 0.09f}, Part::Skin},
    {2, Shape::Sphere, {0, 0.11f, 0.01f}, {0.22f, 0.25f, 0.23f}, Part::Skin},
    {3, Shape::Capsule, {0, -0.15f, 0}, {0.10f, 0.15f, 0.10f}, Part::Shirt},
    {4, Shape::Capsule, {0, -0.13f, 0}, {0.085f, 0.13f, 0.085f}, Part::Skin},
    {5, Shape::Sphere, {0, -0.05f, 0}, {0.09f, 0.11f, 0.06f}, Part::Skin},
    {6, Shape::Capsule, {0, -0.15f, 0}, {0.10f, 0.15f, 0.10f}, Part::Shirt},
    {7, Shape::Capsule, {0, -0.13f, 0}, {0.085f, 0.13f, 0.085f}, Part::Skin},
    {8, Shape::Sphere, {0, -0.05f, 0}, {0.09f, 0.11f, 0.06f}, Part::Skin},
    {9, Shape::Capsule, {0, -0.21f, 0}, {0.14f, 0.21f, 0.14f}, Part::Pants},
    {10, Shape::Capsule, {0, -0.20f, 0}, {0.11f, 0.20f, 0.11f}, Part::Pants},
    {11, Shape::Cube, {0, -0.035f, 0.05f}, {0.10f, 0.07f, 0.24f}, Part::Shoe},
    {12, Shape::Capsule, {0, -0.21f, 0}, {0.14f, 0.21f, 0.14f}, Part::Pants},
    {13, Shape::Capsule, {0, -0.20f, 0}, {0.11f, 0.20f, 0.11f}, Part::Pants},
    {14, Shape::Cube, {0, -0.035f, 0.05f}, {0.10f, 0.07f, 0.24f}, Part::Shoe},
};
constexpr float kRestHeight = 1.85f;

int BoneIndex(std::string_view name) {
    for (size_t i = 0; i < kFigureBoneCount; ++i)
        if (name == kBones[i].name) return static_cast<int>(i);
    return -1;
}

// Joint matrices, parents before children (kBones is in that order).
void JointMatrices(const Matrix4x4& root, const Vector3& rootOffset, const std::vector<Quaternion>& rot, Matrix4x4* out) {
    for (size_t i = 0; i < kFigureBoneCount; ++i) {
        const Matrix4x4& parent = kBones[i].parent < 0 ? root : out[kBones[i].parent];
        Vector3 joint = kBones[i].parent < 0 ? kBones[i].joint + rootOffset : kBones[i].joint;
        out[i] = glm::translate(parent, joint) * glm::mat4_cast(rot[i]);
    }
}

}  // namespace

const std::vector<std::string>& HumanoidFigure::BoneNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const auto& b : kBones) n.emplace_back(b.name);
        return n;
    }();
    return names;
}

void HumanoidFigure::Awake() {
    if (m_rotations.size() != kFigureBoneCount) ResetPose();
}

void HumanoidFigure::ResetPose() {
    m_rotations.assign(kFigureBoneCount, Quat::Identity());
    m_rootOffset = Vector3(0);
}

bool HumanoidFigure::SetBoneRotation(std::string_view bone, const Quaternion& rotation) {
    if (m_rotations.size() != kFigureBoneCount) ResetPose();
    int i = BoneIndex(bone);
    if (i < 0) return false;
    m_rotations[static_cast<size_t>(i)] = glm::normalize(rotation);
    return true;
}

Quaternion HumanoidFigure::GetBoneRotation(std::string_view bone) const {
    int i = BoneIndex(bone);
    if (i < 0 || m_rotations.size() != kFigureBoneCount) return Quat::Identity();
    return m_rotations[static_cast<size_t>(i)];
}

Vector3 HumanoidFigure::GetBonePosition(std::string_view bone) const {
    int i = BoneIndex(bone);
    if (i < 0) return transform().position();
    std::vector<Quaternion> rot = m_rotations.size() == kFigureBoneCount ? m_rotations : std::vector<Quaternion>(kFigureBoneCount, Quat::Identity());
    Matrix4x4 joints[kFigureBoneCount];
    float s = std::max(0.01f, height) / kRestHeight;
    JointMatrices(transform().localToWorldMatrix() * glm::scale(Matrix4x4(1), Vector3(s)), m_rootOffset, rot, joints);
    return Vector3(joints[i][3]);
}

void HumanoidFigure::PullAnimatorPose() {
#if SKY_HAS_ANIMATION_POSE
    // The animator's bone order is the figure's, so its rotations copy across one to one.
    const Animator* animator = GetComponent<Animator>();
    if (!animator || !animator->isActiveAndEnabled()) return;
    static_assert(sky::kBoneCount == kFigureBoneCount, "the figure has one part chain per animated bone");
    const Pose& pose = animator->pose();
    m_rotations.assign(pose.rotations.begin(), pose.rotations.end());
    m_rootOffset = pose.rootOffset / (std::max(0.01f, height) / kRestHeight);
#endif
}

void HumanoidFigure::LateUpdate() { PullAnimatorPose(); }

void HumanoidFigure::Collect(FrameBuilder& frame) {
    if (m_rotations.size() != kFigureBoneCount) ResetPose();
    Matrix4x4 joints[kFigureBoneCount];
    float s = std::max(0.01f, height) / kRestHeight;
    JointMatrices(transform().localToWorldMatrix() * glm::scale(Matrix4x4(1), Vector3(s)), m_rootOffset, m_rotations, joints);
    static const std::shared_ptr<const Mesh> meshes[] = {Mesh::Cube(), Mesh::Sphere(), Mesh::Capsule(), Mesh::Cylinder()};
    const Color colors[] = {skinColor, shirtColor, pantsColor, shoeColor};
    const Material& mat = sharedMaterial();
    for (const PartDef& p : kParts) {
        Matrix4x4 m = glm::scale(glm::translate(joints[p.bone], p.centre), p.scale);
        frame.AddMesh(meshes[static_cast<int>(p.shape)], m, mat, castShadows, colors[static_cast<int>(p.part)]);
    }
}

void HumanoidFigure::Reflect(TypeBuilder<HumanoidFigure>& t) {
    t.Field("height", &HumanoidFigure::height)
        .Field("skinColor", &HumanoidFigure::skinColor)
        .Field("shirtColor", &HumanoidFigure::shirtColor)
        .Field("pantsColor", &HumanoidFigure::pantsColor)
        .Field("shoeColor", &HumanoidFigure::shoeColor)
        .Op("ResetPose", &HumanoidFigure::ResetPose);
}

}  // namespace sky
