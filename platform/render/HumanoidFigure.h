#pragma once
// An articulated humanoid made of rounded primitives (a head with hair or a cap, eyes and nose,
// a neck, a chest and belly, shoulders, upper and lower arms and legs, hands, shoes), posed
// every frame from the Animator pose of the same object, so heroes and enemies visibly run,
// punch, climb, swing and fall without a skinned mesh. Colours, bulk, headgear and a held
// pistol give each kind of character its own silhouette.
//
// Bones, parent first, as the animator's pose names them: "Hips" > "Spine" > "Head";
// "Spine" > "LeftUpperArm" > "LeftLowerArm" > "LeftHand" (and "Right...");
// "Hips" > "LeftUpperLeg" > "LeftLowerLeg" > "LeftFoot" (and "Right...").
// The pose's root offset moves the hips (crouching, a run's bob).
// A bone's local rotation from the pose turns it and everything below it about its joint;
// bones the pose does not name keep the rest pose (standing, arms down). The figure's feet
// rest on the object's origin and it faces the object's forward axis.
#include "platform/render/Renderer.h"

#include <string>
#include <string_view>
#include <vector>

namespace sky {

enum class FigureHeadgear { Hair, Cap, Bald };
enum class FigureItem { None, Pistol };
template <class E> struct EnumNames;
template <> struct EnumNames<FigureHeadgear> {
    static constexpr const char* names[] = {"Hair", "Cap", "Bald"};
};
template <> struct EnumNames<FigureItem> {
    static constexpr const char* names[] = {"None", "Pistol"};
};

class HumanoidFigure : public Renderer {
public:
    // World units from the soles to the top of the head at scale 1.
    float height = 1.8f;
    Color skinColor{0.93f, 0.76f, 0.62f, 1};
    Color shirtColor{0.20f, 0.35f, 0.75f, 1};
    Color pantsColor{0.18f, 0.18f, 0.22f, 1};
    Color shoeColor{0.10f, 0.08f, 0.07f, 1};
    Color hairColor{0.16f, 0.11f, 0.08f, 1};
    // Belt, collar, cap.
    Color accentColor{0.85f, 0.85f, 0.88f, 1};
    Color gloveColor{0.93f, 0.76f, 0.62f, 1};
    // Widens the chest, shoulders and arms: 1 is an athletic build, 1.2 a brawler. 0.7..1.5.
    float bulk = 1;
    FigureHeadgear headgear = FigureHeadgear::Hair;
    // Held in the right hand, its barrel along the forearm (aimed when the arm is raised).
    FigureItem heldItem = FigureItem::None;

    static const std::vector<std::string>& BoneNames();
    // Sets one bone's local rotation until the next pose replaces it; false for unknown names.
    bool SetBoneRotation(std::string_view bone, const Quaternion& rotation);
    Quaternion GetBoneRotation(std::string_view bone) const;
    // Back to the rest pose.
    void ResetPose();
    // World position of a bone's joint (the hand of "RightHand" is where a rope attaches).
    Vector3 GetBonePosition(std::string_view bone) const;

    void Awake() override;
    void LateUpdate() override;
    void Collect(FrameBuilder& frame) override;
    static void Reflect(TypeBuilder<HumanoidFigure>& t);

private:
    void PullAnimatorPose();
    std::vector<Quaternion> m_rotations;  // per bone, in BoneNames() order
    Vector3 m_rootOffset{0, 0, 0};        // figure units
};

}  // namespace sky
