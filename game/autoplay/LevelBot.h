#pragma once
// Plays one running level to its result, step by step from its hints, through the player's
// inputs only. Each frame it reads the world (the current player, the camera, nav-mesh paths,
// enemies, the HUD) and sets sticks, keys and taps for the next frame; it never calls a
// mission operation, moves a body or writes a field.
#include "game/autoplay/Hands.h"
#include "game/autoplay/LevelHints.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

#include <string>

namespace sky {
class Random;
class Transform;
class World;
}  // namespace sky

namespace skyline {
class AIController;
}

namespace skyline::autoplay {

class LevelBot {
public:
    // `hint` must outlive the bot; `random` is the run's seeded source (the world's).
    LevelBot(sky::World& world, Hands& hands, const LevelHint& hint, sky::Random& random);

    // Reads the world and sets the inputs for the next frame. Returns false once there is
    // nothing left to do (all steps done, or a step cannot go on; see failure()).
    bool Tick();
    // Why the bot gave up, empty while it has not.
    const std::string& failure() const { return m_failure; }
    // The step being played, for logs ("2 climb Missions/Mission3/Wall").
    std::string CurrentStep() const;
    // One line on where the body is and how it fares, for traces of a run.
    std::string Report() const;

private:
    // Fell: the hero dropped below where the step plays (off a roof); the bot goes back to
    // the last climb of the hints and plays on from there.
    enum class Status { Running, Done, Failed, Fell };
    Status Play(const Step& step);
    Status Walk(const sky::Vector3& target, float radius, bool sprintJumps, bool giveUpWhenStuck = true);
    Status Climb(const Step& step);
    Status Zip(const Step& step);
    Status Swing(const Step& step);
    Status Jump(const Step& step);
    Status Fight(const Step& step, bool shoot, bool untilEnd);
    Status Action();
    Status Drive(const Step& step);
    Status ExitCar();

    // Steering: the stick deflection that moves the current body along the world direction
    // `dir` (flattened), at `speed` 0..1, for the camera as it looks now.
    void SteerTowards(const sky::Vector3& dir, float speed);
    // Turns the orbit camera (through the look pad) to look along `dir`; true when it does
    // within `toleranceDeg`.
    bool LookAlong(const sky::Vector3& dir, float toleranceDeg);
    // The next point to head for on the nav-mesh path to `target` (the target itself when
    // the mesh knows no path).
    sky::Vector3 NextCorner(const sky::Vector3& target);
    // SteerTowards, unless there is no ground a metre that way (a roof's edge): then the stick
    // is let go and the result is false.
    bool SteerOnGround(const sky::Vector3& dir, float speed);
    // Whether one of the next step's enemies (a fight or a gunfight) is at arm's length, so
    // the walk to it ends where it is.
    bool MetByTheNextFight();
    // Whether a metre along `dir` (flattened) there is a floor within 2 m below the feet.
    bool GroundAhead(const sky::Vector3& dir);
    // Whether a dodge roll from here lands on the ground the hero stands on.
    bool RollIsSafe();
    // A flat direction near `dir` (turned up to half a circle either way) in which a step of a
    // metre lands on something at most `maxDrop` metres down; false when there is none.
    bool GroundedDirection(const sky::Vector3& dir, float maxDrop, sky::Vector3& out);
    // Whether the nav mesh leads on foot from the body to `target` (not across a gap between
    // roofs); asked again at most once a second per target.
    bool ReachableOnFoot(sky::Transform& target);
    bool TargetOf(const Step& step, sky::Vector3& out);
    sky::GameObject* StepObject(const Step& step);
    sky::Transform* City();
    sky::Transform* Body() const;
    float Now() const;
    void NewStep();
    Status Fail(const std::string& why);

    sky::World& m_world;
    Hands& m_hands;
    const LevelHint& m_hint;
    sky::Random& m_random;
    size_t m_step = 0;
    int m_rewinds = 0;
    std::string m_failure;

    // Per-step state.
    float m_stepStart = 0;
    int m_phase = 0;
    float m_phaseStart = 0;
    float m_lastProgress = 0;
    float m_bestDistance = 1e9f;
    float m_nextAttack = 0;
    float m_nextDodge = 0;
    float m_nextCrewLookup = 0;
    float m_nextRefillTap = 0;
    int m_attackKey = 0;
    float m_replanAt = -1;
    float m_sidestepUntil = 0;
    float m_lastMove = 0;
    sky::Vector3 m_lastPos{0, 0, 0};
    float m_sidestepSign = 1;
    float m_closeSince = -1;  // since when closing in on a brawler has not moved the body
    sky::Vector3 m_closeFrom{0, 0, 0};
    float m_closeHealth = 0;  // the brawler's health then
    int m_sidestepTries = 0;  // side steps since the last progress towards the target
    float m_sidestepLength = 0;  // metres the current side step goes, from m_sidestepFrom
    sky::Vector3 m_sidestepFrom{0, 0, 0};
    sky::Vector3 m_planTarget{0, 0, 0};
    sky::Vector3 m_aim{0, 0, 0};  // what the current move aims at, for reports
    float m_aimHealth = 0, m_aimOff = 0;
    std::string m_doing;  // what the current move is about, for reports
    sky::Ref<sky::Transform> m_target;  // the enemy being fought
    sky::Ref<sky::Transform> m_city;
    // Whether the shots land: the target fired at, its health when a shot last landed, since when.
    sky::Ref<sky::Transform> m_shotTarget;
    float m_shotHealth = 0, m_shotSince = 0;
    float m_repositionUntil = 0;
    float m_backOffSince = -1, m_backOffBlockedUntil = 0;
    sky::Vector3 m_repositionDir{0, 0, 0};
    sky::Ref<sky::Transform> m_reachTarget;
    float m_reachAt = -1;
    bool m_reachable = true;
    float m_asideSince = -1;
    // The enemy being fought and his health when the fight's blows last hurt him, since when;
    // until when a fist fight turns to the gun, and a gunfight to the fists.
    sky::Ref<sky::Transform> m_meleeTarget;
    float m_meleeHealth = 0, m_meleeSince = 0, m_gunUntil = 0, m_fistsUntil = 0;  // since when stepping aside to clear a blocked line of fire
    sky::Vector3 m_asideFrom{0, 0, 0};
    sky::Ref<sky::GameObject> m_stepObject;  // what the current step names
    float m_nextLookup = 0;
    bool m_stepObjectSeen = false;
    std::vector<sky::Vector3> m_corners;
    size_t m_corner = 0;
};

}  // namespace skyline::autoplay
