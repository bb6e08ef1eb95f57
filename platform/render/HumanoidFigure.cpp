/*
 * Draws a person from cubes, spheres, capsules and cylinders hung on a fixed tree of bones. A pose
 * is one rotation per bone plus an offset for the hips; it comes from an active Animator in
 * LateUpdate, where that support is compiled in, or from SetBoneRotation. Collect and
 * GetBonePosition both turn the pose into joint matrices through JointMatrices, so a queried hand
 * sits where the hand is drawn. The tables are joined by index: parts name bones by position, and
 * enum values pick entries from arrays in Collect.
 */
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

// The values index the colors array in Collect, so a new entry needs a colour at the same position
// there.
enum class Part { Skin, Shirt, Pants, Shoe, Hair, Accent, Glove, Gun, Eye };
// The order must match the meshes array in Collect.
enum class Shape { Cube, Sphere, Capsule, Cylinder };
// Parts that only some figures have.
enum class Only { Always, Hair, Cap, Pistol };

// parent is an index into kBones and must be smaller than the bone's own index, because
// JointMatrices reads the parent's finished matrix; -1 marks the root.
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
    Only only = Only::Always;
    float pitch = 0;     // degrees about X (feet and the cap's brim lie along Z)
    bool bulky = false;  // widened by the figure's bulk
};

// Rounded shapes overlap at the joints, so a bent elbow or knee stays closed.
const PartDef kParts[] = {
    // Pelvis and belt.
    {0, Shape::Sphere, {0, -0.01f, 0}, {0.34f, 0.24f, 0.22f}, Part::Pants, Only::Always, 0, true},
    {0, Shape::Cylinder, {0, 0.07f, 0}, {0.325f, 0.035f, 0.205f}, Part::Accent, Only::Always, 0, true},
    // Belly, chest, shoulders, collar.
    {1, Shape::Sphere, {0, 0.15f, 0}, {0.31f, 0.32f, 0.20f}, Part::Shirt, Only::Always, 0, true},
    {1, Shape::Sphere, {0, 0.37f, 0.005f}, {0.42f, 0.34f, 0.245f}, Part::Shirt, Only::Always, 0, true},
    {1, Shape::Sphere, {-0.21f, 0.49f, 0}, {0.16f, 0.14f, 0.16f}, Part::Shirt, Only::Always, 0, true},
    {1, Shape::Sphere, {0.21f, 0.49f, 0}, {0.16f, 0.14f, 0.16f}, Part::Shirt, Only::Always, 0, true},
    {1, Shape::Cylinder, {0, 0.545f, 0}, {0.15f, 0.03f, 0.13f}, Part::Accent},
    // Neck, head, nose, eyes, hair or cap.
    {2, Shape::Cylinder, {0, -0.02f, 0}, {0.095f, 0.06f, 0.095f}, Part::Skin},
    {2, Shape::Sphere, {0, 0.12f, 0.01f}, {0.205f, 0.245f, 0.225f}, Part::Skin},
    {2, Shape::Sphere, {0, 0.105f, 0.12f}, {0.035f, 0.05f, 0.04f}, Part::Skin},
    {2, Shape::Sphere, {-0.045f, 0.145f, 0.105f}, {0.03f, 0.035f, 0.02f}, Part::Eye},
    {2, Shape::Sphere, {0.045f, 0.145f, 0.105f}, {0.03f, 0.035f, 0.02f}, Part::Eye},
    {2, Shape::Sphere, {0, 0.165f, -0.015f}, {0.222f, 0.21f, 0.235f}, Part::Hair, Only::Hair},
    {2, Shape::Sphere, {0, 0.175f, -0.005f}, {0.228f, 0.19f, 0.238f}, Part::Accent, Only::Cap},
    {2, Shape::Cylinder, {0, 0.195f, 0.10f}, {0.19f, 0.012f, 0.13f}, Part::Accent, Only::Cap, -8},
    // Arms: sleeve, forearm, hand.
    {3, Shape::Capsule, {0, -0.14f, 0}, {0.115f, 0.16f, 0.115f}, Part::Shirt, Only::Always, 0, true},
    {4, Shape::Capsule, {0, -0.12f, 0}, {0.095f, 0.15f, 0.095f}, Part::Skin},
    {5, Shape::Sphere, {0, -0.055f, 0.005f}, {0.095f, 0.12f, 0.085f}, Part::Glove},
    {6, Shape::Capsule, {0, -0.14f, 0}, {0.115f, 0.16f, 0.115f}, Part::Shirt, Only::Always, 0, true},
    {7, Shape::Capsule, {0, -0.12f, 0}, {0.095f, 0.15f, 0.095f}, Part::Skin},
    {8, Shape::Sphere, {0, -0.055f, 0.005f}, {0.095f, 0.12f, 0.085f}, Part::Glove},
    // A pistol in the right hand: grip in the fist, slide along the forearm's line.
    {8, Shape::Cube, {0, -0.06f, 0.045f}, {0.035f, 0.09f, 0.045f}, Part::Gun, Only::Pistol},
    {8, Shape::Cube, {0, -0.15f, 0.075f}, {0.04f, 0.21f, 0.055f}, Part::Gun, Only::Pistol},
    // Legs: thigh, shin, shoe.
    {9, Shape::Capsule, {0, -0.20f, 0}, {0.16f, 0.23f, 0.16f}, Part::Pants},
    {10, Shape::Capsule, {0, -0.20f, 0}, {0.125f, 0.22f, 0.125f}, Part::Pants},
    {11, Shape::Capsule, {0, -0.045f, 0.05f}, {0.115f, 0.135f, 0.09f}, Part::Shoe, Only::Always, 90},
    {12, Shape::Capsule, {0, -0.20f, 0}, {0.16f, 0.23f, 0.16f}, Part::Pants},
    {13, Shape::Capsule, {0, -0.20f, 0}, {0.125f, 0.22f, 0.125f}, Part::Pants},
    {14, Shape::Capsule, {0, -0.045f, 0.05f}, {0.115f, 0.135f, 0.09f}, Part::Shoe, Only::Always, 90},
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
        // Only the root bone takes the offset; the others inherit it through their parent's
        // matrix, so a crouch lowers the whole body.
        Vector3 joint = kBones[i].parent < 0 ? kBones[i].joint + rootOffset : kBones[i].joint;
        // Moving to the joint before rotating makes the bone turn about its own joint. Children
        // start from this matrix, so bending LeftUpperArm (3) carries LeftLowerArm (4) and
        // LeftHand (5) along.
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
    // A list that already has the right size stays, so rotations set before Awake survive it.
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
    // mat4_cast gives a pure rotation only for a unit quaternion; another length would distort the
    // limb.
    m_rotations[static_cast<size_t>(i)] = glm::normalize(rotation);
    return true;
}

Quaternion HumanoidFigure::GetBoneRotation(std::string_view bone) const {
    int i = BoneIndex(bone);
    // A const method cannot fill in the pose, so a figure without one answers with the rest
    // rotation.
    if (i < 0 || m_rotations.size() != kFigureBoneCount) return Quat::Identity();
    return m_rotations[static_cast<size_t>(i)];
}

Vector3 HumanoidFigure::GetBonePosition(std::string_view bone) const {
    int i = BoneIndex(bone);
    if (i < 0) return transform().position();
    std::vector<Quaternion> rot = m_rotations.size() == kFigureBoneCount ? m_rotations : std::vector<Quaternion>(kFigureBoneCount, Quat::Identity());
    Matrix4x4 joints[kFigureBoneCount];
    // The bone table is 1.85 tall, so the default height of 1.8 gives s = 0.973, and hips at 0.95
    // stand at 0.924. The floor of 0.01 keeps s positive when height is zero or negative.
    float s = std::max(0.01f, height) / kRestHeight;
    JointMatrices(transform().localToWorldMatrix() * glm::scale(Matrix4x4(1), Vector3(s)), m_rootOffset, rot, joints);
    return Vector3(joints[i][3]);
}

void HumanoidFigure::PullAnimatorPose() {
#if SKY_HAS_ANIMATION_POSE
    // The animator's bone order is the figure's, so its rotations copy across one to one.
    const Animator* animator = GetComponent<Animator>();
    // Without an active animator the last rotations stay, which lets SetBoneRotation hold a pose.
    if (!animator || !animator->isActiveAndEnabled()) return;
    // This checks the number of bones only; their order has to be kept in step by hand.
    static_assert(sky::kBoneCount == kFigureBoneCount, "the figure has one part chain per animated bone");
    const Pose& pose = animator->pose();
    m_rotations.assign(pose.rotations.begin(), pose.rotations.end());
    // JointMatrices applies the offset under the figure's scale, and dividing here cancels that.
    // At height 3.7 the scale is 2: an offset of -0.2 is stored as -0.1 and drawn as -0.2.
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
    const Color colors[] = {skinColor, shirtColor, pantsColor, shoeColor, hairColor, accentColor, gloveColor,
                            Color{0.09f, 0.09f, 0.10f, 1}, Color{0.06f, 0.05f, 0.05f, 1}};
    const Material& mat = sharedMaterial();
    const float widen = std::clamp(bulk, 0.7f, 1.5f);
    for (const PartDef& p : kParts) {
        // Bald matches neither headgear test, so the hair and the cap parts are both left out.
        if (p.only == Only::Hair && headgear != FigureHeadgear::Hair) continue;
        if (p.only == Only::Cap && headgear != FigureHeadgear::Cap) continue;
        if (p.only == Only::Pistol && heldItem != FigureItem::Pistol) continue;
        Vector3 centre = p.centre, scale = p.scale;
        // Bulk 1.2 widens the chest from 0.42 to 0.504 but deepens it only from 0.245 to 0.27, as
        // depth takes half of the change. Shoulder centres move out from 0.21 to 0.252 while the
        // joints stay, so GetBonePosition does not depend on bulk.
        if (p.bulky) {
            centre.x *= widen;
            scale.x *= widen;
            scale.z *= 0.5f + 0.5f * widen;
        }
        // The mesh is scaled first, then pitched, then moved, so scale is in the part's own axes.
        // The shoe's capsule, 0.27 long in Y, is laid along Z by its 90 degrees.
        Matrix4x4 m = glm::translate(joints[p.bone], centre);
        if (p.pitch != 0) m = glm::rotate(m, glm::radians(p.pitch), Vector3(1, 0, 0));
        frame.AddMesh(meshes[static_cast<int>(p.shape)], glm::scale(m, scale), mat, castShadows, colors[static_cast<int>(p.part)]);
    }
}

// The pose itself is not registered, just the look and ResetPose.
void HumanoidFigure::Reflect(TypeBuilder<HumanoidFigure>& t) {
    t.Field("height", &HumanoidFigure::height)
        .Field("skinColor", &HumanoidFigure::skinColor)
        .Field("shirtColor", &HumanoidFigure::shirtColor)
        .Field("pantsColor", &HumanoidFigure::pantsColor)
        .Field("shoeColor", &HumanoidFigure::shoeColor)
        .Field("hairColor", &HumanoidFigure::hairColor)
        .Field("accentColor", &HumanoidFigure::accentColor)
        .Field("gloveColor", &HumanoidFigure::gloveColor)
        .Field("bulk", &HumanoidFigure::bulk)
        .Field("headgear", &HumanoidFigure::headgear)
        .Field("heldItem", &HumanoidFigure::heldItem)
        .Op("ResetPose", &HumanoidFigure::ResetPose);
}

}  // namespace sky
