/*
 * Checks the missions of a loaded world and returns every finding as a line of text instead of
 * stopping at the first. Missions lists the activities from the manager's table, and both public
 * checks loop over that list. CheckMissionWiring follows scene events through the reflection
 * registry, then tests countdowns, enemy counters and the goals' places on the navigation mesh.
 * CheckObjectives looks for certain words in the objective text and compares them with the
 * components and object names found under the mission.
 */
#include "game/autoplay/MissionCheck.h"

#include "game/enemies/AIController.h"
#include "game/enemies/EnemyAI.h"
#include "game/flow/Activity.h"
#include "game/flow/ActivityManager.h"
#include "game/flow/CountDown.h"
#include "game/flow/EnemyManager.h"
#include "game/flow/TriggerEvents.h"
#include "game/player/SwitchToCar.h"
#include "platform/core/SceneEvent.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/navigation/NavMesh.h"
#include "platform/physics/Collider.h"
#include "platform/reflect/Registry.h"

#include <algorithm>
#include <cstdio>
#include <cctype>
#include <map>
#include <regex>

namespace skyline::autoplay {

namespace {

struct Mission {
    // Comes from the table row's Index field, not from the row's position in the table.
    int level = 0;
    Activity* activity = nullptr;
    std::string name() const { return activity->gameObject().name() + " (level " + std::to_string(level) + ")"; }
    // Passing true takes in objects that are switched off as well, which the later stages of a
    // mission are until an event opens them.
    template <class T> std::vector<T*> All() const { return activity->gameObject().GetComponentsInChildren<T>(true); }
};

// Asks for the manager's instance first and searches the world only if there is none. Without a
// manager the list is empty, and rows with no activity are left out, so `activity` is non-null in
// each Mission returned.
std::vector<Mission> Missions(sky::World& world) {
    std::vector<Mission> out;
    ActivityManager* manager = ActivityManager::Instance();
    if (!manager) manager = world.FindObjectOfType<ActivityManager>(true);
    if (!manager) return out;
    for (const ActivityData& row : manager->Activites)
        if (row.activity) out.push_back({row.Index, row.activity.Get()});
    return out;
}

// The registered type of a component that has `operation`, or null.
const sky::TypeInfo* TypeWithOperation(const sky::Component& c, const std::string& operation) {
    const sky::Registry& registry = sky::Registry::Get();
    for (const std::string& name : registry.Names()) {
        const sky::TypeInfo* info = registry.Find(name);
        // A component can be an instance of several registered types, so the search goes on past a
        // type that matches but lacks the operation.
        if (info && info->isInstance && info->isInstance(c) && info->FindOperation(operation)) return info;
    }
    return nullptr;
}

bool ListenerReachesAnOperation(const sky::PersistentListener& l) {
    sky::Object* target = l.target.Get();
    if (!target) return false;
    // A listener wired straight to a component is judged by that component alone; its `component`
    // name is not looked at.
    if (auto* c = dynamic_cast<sky::Component*>(target)) return TypeWithOperation(*c, l.operation) != nullptr;
    auto* go = dynamic_cast<sky::GameObject*>(target);
    if (!go) return false;
    // A listener wired to an object needs one component that has the operation and, if the
    // listener names a type, is also of that type. Two components that each meet half of this do
    // not count. A type name the registry does not know gives null in `named`, so no component can
    // match it.
    for (const auto& c : go->components()) {
        const sky::TypeInfo* info = TypeWithOperation(*c, l.operation);
        const sky::TypeInfo* named = l.component.empty() ? nullptr : sky::Registry::Get().Find(l.component);
        if (info && (l.component.empty() || (named && named->isInstance && named->isInstance(*c)))) return true;
    }
    return false;
}

// Every scene event of a component, as (field name, event).
std::vector<std::pair<std::string, const sky::SceneEvent*>> Events(sky::Component& c) {
    // The pointers lead into the component itself, so they must not outlive it. Each label starts
    // with the registered type that matched, even when the field was declared in one of its bases.
    std::vector<std::pair<std::string, const sky::SceneEvent*>> out;
    const sky::Registry& registry = sky::Registry::Get();
    for (const std::string& name : registry.Names()) {
        const sky::TypeInfo* info = registry.Find(name);
        if (!info || !info->isInstance || !info->isInstance(c)) continue;
        // Climbs the base chain because each type's `fields` is read separately, and an event
        // declared in a base would otherwise be missed. The cast below relies on `typeName` being
        // right: "SceneEvent" must mean that the address holds a sky::SceneEvent.
        for (const sky::TypeInfo* t = info; t; t = t->base)
            for (const sky::FieldInfo& f : t->fields)
                if (f.typeName == "SceneEvent") out.emplace_back(name + "." + f.name, static_cast<const sky::SceneEvent*>(f.address(c)));
    }
    return out;
}

// Whether `e` calls `operation` on the component `target` (wired to it or to its object), or
// anywhere when `target` is null.
bool CallsOnTarget(const sky::SceneEvent& e, const sky::Component* target, const std::string& operation) {
    return std::any_of(e.persistentListeners().begin(), e.persistentListeners().end(), [&](const sky::PersistentListener& l) {
        if (l.operation != operation) return false;
        if (!target) return true;
        // A listener whose target is gone gives null here and matches neither comparison, since
        // `target` is known to be non-null by now.
        const sky::Object* t = l.target.Get();
        return t == target || t == &target->gameObject();
    });
}

// The goals: trigger volumes whose entry completes the mission or opens its next stage.
std::vector<TriggerEvents*> Goals(const Mission& m) {
    std::vector<TriggerEvents*> out;
    // The null target means that any receiver will do: a trigger is a goal by the name of the
    // operation it calls, not by what it calls it on. A trigger that calls both operations is
    // still added once.
    for (TriggerEvents* t : m.All<TriggerEvents>())
        if (CallsOnTarget(t->Enter_Event, nullptr, "CurrentActivityComplete") || CallsOnTarget(t->Enter_Event, nullptr, "SwitchOn"))
            out.push_back(t);
    return out;
}

// Whether some scene event of the mission switches `target`'s object (or one above it) on.
bool SwitchedOnInMission(const Mission& m, const sky::GameObject& target) {
    for (sky::Component* c : m.All<sky::Component>())
        for (const auto& [field, event] : Events(*c))
            for (const sky::PersistentListener& l : event->persistentListeners()) {
                if (l.operation != "SwitchOn") continue;
                // The argument can hold other kinds of value; those give a null `ref` and then a
                // null `arg`, which matches nothing in the climb below.
                const auto* ref = std::get_if<sky::Ref<sky::Object>>(&l.argument);
                const sky::Object* arg = ref ? ref->Get() : nullptr;
                // Climbs from the target to the root, since switching on a parent also brings up
                // what is under it. For a goal inside an object Stage2, a SwitchOn given Stage2,
                // its transform or the goal itself counts, and one match is enough.
                for (const sky::Transform* t = &target.transform(); t; t = t->parent())
                    if (arg == t || arg == &t->gameObject()) return true;
            }
    return false;
}

// Rounds to one decimal for messages: (12.34, 0, -5.06) becomes "(12.3, 0.0, -5.1)".
std::string Where(const sky::Vector3& p) {
    char text[64];
    std::snprintf(text, sizeof text, "(%.1f, %.1f, %.1f)", p.x, p.y, p.z);
    return text;
}

}  // namespace

std::vector<std::string> CheckMissionWiring(sky::World& world) {
    std::vector<std::string> problems;
    const std::vector<Mission> missions = Missions(world);
    // Also reported when there is a manager but none of its rows has an activity. The loop below
    // then has nothing to do, so this is the only line returned.
    if (missions.empty()) problems.push_back("no mission table (ActivityManager) in the loaded scenes");
    for (const Mission& m : missions) {
        auto problem = [&](const std::string& text) { problems.push_back(m.name() + ": " + text); };

        // Every listener of every scene event reaches a live target with that operation.
        for (sky::Component* c : m.All<sky::Component>())
            for (const auto& [field, event] : Events(*c))
                for (const sky::PersistentListener& l : event->persistentListeners())
                    if (!ListenerReachesAnOperation(l))
                        problem(c->gameObject().name() + " " + field + " calls '" + l.operation + "'" +
                                (l.component.empty() ? "" : " on " + l.component) + ", which its target does not have");

        for (CountDown* cd : m.All<CountDown>()) {
            if (!cd->CountDown_Text) problem("the countdown on " + cd->gameObject().name() + " has no label (CountDown_Text)");
            if (!cd->Filler) problem("the countdown on " + cd->gameObject().name() + " has no bar (Filler)");
            if (cd->CountDown_Time <= 0) problem("the countdown on " + cd->gameObject().name() + " lasts no time");
        }

        // An enemy counter counts the enemies that report their death to it.
        for (EnemyManager* counter : m.All<EnemyManager>()) {
            // Counts enemies, not listeners: CallsOnTarget yields 0 or 1 for each, however many
            // times one enemy is wired to the counter. Both kinds of enemy component are added up.
            int reporting = 0;
            for (AIController* ai : m.All<AIController>()) reporting += CallsOnTarget(ai->OnDead, counter, "OnEnemyDead");
            for (EnemyAI* ai : m.All<EnemyAI>()) reporting += CallsOnTarget(ai->OnDead, counter, "OnEnemyDead");
            const int listed = static_cast<int>(counter->Enemies.size());
            if (listed == 0) problem("the enemy counter " + counter->gameObject().name() + " lists no enemies");
            // With 4 listed and 3 reporting, the count could never be completed, so it is a
            // problem. More reporting than listed passes. An empty list cannot get here, as
            // `reporting` is never below 0, so it gives only the message above.
            if (reporting < listed)
                problem("the enemy counter " + counter->gameObject().name() + " expects " + std::to_string(listed) +
                        " enemies but only " + std::to_string(reporting) + " report their death to it");
            // Such an entry is still part of `listed`, so it can also cause the message about too
            // few reports.
            for (const auto& e : counter->Enemies)
                if (!e) problem("the enemy counter " + counter->gameObject().name() + " lists an enemy that does not exist");
        }

        // Goals stand on the navigation mesh: on a street the hero can walk to from the start,
        // on a roof (an island of its own) the hero climbs, swings or zips up to.
        const sky::Vector3 start = m.activity->PlayerStartPosition ? m.activity->PlayerStartPosition->position() : sky::Vector3{0, 0, 0};
        // The checks go on with the origin as `start`: rooftop goals are then told apart by their
        // height above 0, and the path test further down is skipped.
        if (!m.activity->PlayerStartPosition) problem("has no start position");
        for (TriggerEvents* goal : Goals(m)) {
            const sky::Vector3 at = goal->transform().position();
            // A later stage waits switched off; something in the mission must switch it on.
            bool off = false;
            // Stops below the activity's own object, so a mission that is itself switched off does
            // not make all its goals look off. The goal's own object and those between the two are
            // tested.
            for (const sky::Transform* t = &goal->transform(); t && t != &m.activity->transform(); t = t->parent())
                off = off || !t->gameObject().activeSelf();
            if (off && !SwitchedOnInMission(m, goal->gameObject()))
                problem("the goal " + goal->gameObject().name() + " starts switched off and nothing in the mission switches it on");
            const auto onMesh = sky::NavMesh::SamplePosition(world, at, 2.5f);
            // The height is compared as well because the mesh point found may lie on another
            // level. With the goal at y 6 and the mesh at y 4 the gap is 2, which is over 1.5, so
            // the goal is reported.
            if (!onMesh || std::fabs(onMesh->position.y - at.y) > 1.5f) {
                problem("the goal " + goal->gameObject().name() + " at " + Where(at) + " is not on the navigation mesh");
                // Goes to the next goal, so one that is off the mesh is not also reported as
                // unreachable.
                continue;
            }
            // Measured from the start, not from the ground: with the start at y 1, a goal at 4.5
            // is skipped here, while one at exactly 4 still needs a path.
            if (at.y > start.y + 3) continue;  // a rooftop goal
            // A goal that waits for the player's car is not asked for a path from the hero's
            // start.
            bool driven = std::find(goal->Tags.begin(), goal->Tags.end(), "PlayerCar") != goal->Tags.end();
            sky::NavMeshPath path;
            // The order matters: CalculatePath fills `path`, and its status is read only if the
            // call succeeded. A path that does not come out complete counts as unreachable too.
            if (!driven && m.activity->PlayerStartPosition &&
                (!sky::NavMesh::CalculatePath(world, start, at, sky::NavMesh::AllAreas, path) ||
                 path.status != sky::NavMeshPathStatus::PathComplete))
                problem("the goal " + goal->gameObject().name() + " at " + Where(at) + " cannot be reached on the navigation mesh from the start " + Where(start));
        }
    }
    return problems;
}

std::vector<std::string> CheckObjectives(sky::World& world) {
    std::vector<std::string> problems;
    for (const Mission& m : Missions(world)) {
        std::string text = m.activity->LevelObjective;
        // Tags must go before the word search, or a word inside a tag would count as part of the
        // objective. "Climb the <b>Wall</b>" becomes "Climb the Wall".
        text = std::regex_replace(text, std::regex("<[^>]*>"), "");  // rich-text tags
        std::string lower = text;
        // The lambda takes an unsigned char because std::tolower is undefined for negative values,
        // which bytes outside ASCII can be as plain char. The words searched for below must be
        // written in lower case to match.
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return std::tolower(ch); });
        // Matches whole words only: "car" is not found in "cargo", nor in "cars", so plurals need
        // a call of their own. The word goes into the pattern unescaped.
        auto says = [&](const char* word) { return std::regex_search(lower, std::regex(std::string("\\b") + word + "\\b")); };
        auto problem = [&](const std::string& word, const std::string& missing) {
            problems.push_back(m.name() + ": the objective mentions \"" + word + "\" but " + missing);
        };

        const auto counters = m.All<EnemyManager>();
        int enemies = 0, punchers = 0, shooters = 0;
        // Adds up the lists of all counters, so an enemy listed by two counters counts twice.
        for (EnemyManager* c : counters) enemies += static_cast<int>(c->Enemies.size());
        for (AIController* ai : m.All<AIController>()) {
            // A punching controller counts only with the Enemy tag; a shooting one on the next
            // line counts whatever its tag.
            if (ai->gameObject().CompareTag("Enemy") && ai->playerType == PlayerType::Punching) ++punchers;
            if (ai->playerType == PlayerType::Shooting) ++shooters;
        }
        shooters += static_cast<int>(m.All<EnemyAI>().size());
        // Starts far below any real height, so a mission with no triggers and no controllers fails
        // the roof test instead of passing by accident.
        float highest = -1e9f;
        for (TriggerEvents* t : m.All<TriggerEvents>()) highest = std::max(highest, t->transform().position().y);
        for (AIController* ai : m.All<AIController>()) highest = std::max(highest, ai->transform().position().y);
        bool drive = false, seconds = !m.All<CountDown>().empty();
        for (TriggerEvents* t : m.All<TriggerEvents>())
            drive = drive || std::find(t->Tags.begin(), t->Tags.end(), "PlayerCar") != t->Tags.end();
        // Compares the exact object name, capitals included, although the objective text has been
        // lowered.
        auto named = [&](const char* name) {
            for (sky::Transform* t : m.activity->gameObject().GetComponentsInChildren<sky::Transform>(true))
                if (t->gameObject().name() == name) return true;
            return false;
        };
        // Walls are looked for in the whole world, not just under the mission. The distance runs
        // from the start to the collider object's position, not to its nearest face, so a wide
        // wall can be close and still measure 40 or more. Without a start position this stays
        // false, and any mention of a wall is reported.
        bool climbable = false;
        if (m.activity->PlayerStartPosition)
            for (sky::Collider* c : world.FindObjectsOfType<sky::Collider>())
                if (c->gameObject().CompareTag("ClimbWall") &&
                    sky::Vec::Distance(c->transform().position(), m.activity->PlayerStartPosition->position()) < 40)
                    climbable = true;

        if (says("car") && !drive) problem("car", "no goal waits for the player's car");
        // The 5 is a world height, not a height above the start as in the rooftop test of
        // CheckMissionWiring.
        if ((says("roof") || says("rooftop") || says("roofs")) && highest < 5) problem("roof", "nothing of the mission is on a roof");
        if (says("wall") && !climbable) problem("wall", "there is no climbable wall near the start");
        if (says("informant") && !named("Informant")) problem("informant", "it has no informant");
        if (says("phone booth") && !named("PhoneBooth")) problem("phone booth", "it has no phone booth");
        if ((says("thug") || says("thugs")) && punchers == 0) problem("thugs", "it has no punching enemies");
        if ((says("gunmen") || says("gunman") || says("sniper")) && shooters == 0) problem("gunmen", "it has no shooting enemies");
        // The lookahead leaves out the landmark: "beat the clock" asks for a countdown, "reach the
        // clock tower" does not.
        const bool clock = std::regex_search(lower, std::regex("\\bclock\\b(?! tower)"));
        if ((says("seconds") || clock || says("timer")) && !seconds) problem("the clock", "it has no countdown");
        static const std::map<std::string, int> kNumbers = {{"two", 2}, {"three", 3}, {"four", 4}, {"five", 5}, {"six", 6}};
        // Only a number word right after "all" is checked. "Defeat all four thugs" passes with two
        // counters of 2 enemies each, since 2 + 2 = 4, and fails with 3 or 5 in total; "defeat
        // four thugs" is not tested here.
        for (const auto& [word, n] : kNumbers)
            if (std::regex_search(lower, std::regex("\\ball " + word + "\\b")) && enemies != n)
                problem("all " + word, "its enemy counters list " + std::to_string(enemies));
        // The match refers into `lower`, so that string must stay alive and unchanged while `secs`
        // is in use.
        std::smatch secs;
        if (std::regex_search(lower, secs, std::regex("(\\d+) seconds"))) {
            bool match = false;
            // The countdown is cut to whole seconds before comparing: for "survive 60 seconds", a
            // countdown of 60.5 matches and one of 59.9 does not. One matching countdown is
            // enough.
            for (CountDown* cd : m.All<CountDown>()) match = match || static_cast<int>(cd->CountDown_Time) == std::stoi(secs[1]);
            if (!match) problem(secs[0], "no countdown of the mission lasts that long");
        }
    }
    return problems;
}

}  // namespace skyline::autoplay
