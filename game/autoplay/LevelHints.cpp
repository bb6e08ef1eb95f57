/*
 * Turns the hints file into a Hints value, or throws at the first thing it does not accept.
 * LoadHints walks the levels and hands each step object to ReadStep, passing along the JSON path
 * built so far, so that Fail can say exactly where the bad value sits. Unknown keys are errors
 * too, so a misspelt key cannot silently leave a default in place. The kMoves table serves both
 * directions: ReadStep turns a name into a Move with it, and MoveName turns a Move back into its
 * name.
 */
#include "game/autoplay/LevelHints.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <stdexcept>

namespace skyline::autoplay {

namespace {

struct MoveEntry {
    Move move;
    const char* name;
    bool needsTarget;
};
// Each Move needs a row here: without one its name is refused as unknown and MoveName gives "?".
constexpr MoveEntry kMoves[] = {
    {Move::Walk, "walk", true},     {Move::Climb, "climb", true},   {Move::Zip, "zip", true},
    {Move::Swing, "swing", true},   {Move::Jump, "jump", true},     {Move::Fight, "fight", true},
    {Move::Shoot, "shoot", true},   {Move::Survive, "survive", true}, {Move::Action, "action", false},
    {Move::Drive, "drive", true},   {Move::Wait, "wait", false},    {Move::ExitCar, "exitcar", false},
};

[[noreturn]] void Fail(const std::string& file, const std::string& path, const std::string& what) {
    throw std::runtime_error(file + ": " + path + ": " + what);
}

float Number(const nlohmann::json& v, const std::string& file, const std::string& path) {
    // Whole numbers and fractions both pass, so 2 and 2.5 are fine, but a quoted "2" is refused.
    if (!v.is_number()) Fail(file, path, "expected a number");
    return v.get<float>();
}

Step ReadStep(const nlohmann::json& j, const std::string& file, const std::string& path) {
    if (!j.is_object()) Fail(file, path, "expected an object");
    Step step;
    // Stays null until "do" has been read, which is how a missing "do" is noticed after the loop.
    const MoveEntry* entry = nullptr;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string key = it.key();
        const std::string at = path + "/" + key;
        if (key == "do") {
            if (!it->is_string()) Fail(file, at, "expected a move name");
            const std::string name = it->get<std::string>();
            for (const MoveEntry& m : kMoves)
                if (name == m.name) entry = &m;
            if (!entry) Fail(file, at, "unknown move '" + name + "'");
            step.move = entry->move;
        } else if (key == "to") {
            if (!it->is_string() || it->get<std::string>().empty()) Fail(file, at, "expected an object path");
            step.to = it->get<std::string>();
        } else if (key == "offset") {
            if (!it->is_array() || it->size() != 3) Fail(file, at, "expected [x, y, z]");
            // The index joins the path, so a bad y in the first step of the first level is
            // reported at /levels/0/steps/0/offset/1.
            for (int i = 0; i < 3; ++i) step.offset[i] = Number((*it)[size_t(i)], file, at + "/" + std::to_string(i));
        } else if (key == "radius") {
            step.radius = Number(*it, file, at);
            if (step.radius <= 0) Fail(file, at, "must be above 0");
        } else if (key == "seconds") {
            step.seconds = Number(*it, file, at);
            if (step.seconds < 0) Fail(file, at, "must not be negative");
        } else {
            Fail(file, at, "unknown key");
        }
    }
    if (!entry) Fail(file, path, "missing \"do\"");
    // Checked after the loop because it needs both "do" and "to", whichever comes first. A "to" on
    // a move that needs none is kept without complaint.
    if (entry->needsTarget && step.to.empty()) Fail(file, path, std::string("the move '") + entry->name + "' needs \"to\"");
    return step;
}

}  // namespace

const char* MoveName(Move move) {
    for (const MoveEntry& m : kMoves)
        if (m.move == move) return m.name;
    return "?";
}

// The pointer leads into `levels`, so it holds only until that vector changes or the Hints goes
// away. Null means the level has no hints.
const LevelHint* Hints::Find(int level) const {
    for (const LevelHint& h : levels)
        if (h.level == level) return &h;
    return nullptr;
}

// `name` appears only in error messages; `file` is what gets opened.
Hints LoadHints(const std::filesystem::path& file, const std::string& name) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error(name + ": cannot be read");
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(in);
    } catch (const nlohmann::json::parse_error& e) {
        throw std::runtime_error(name + ": not JSON: " + e.what());
    }
    if (!doc.is_object()) Fail(name, "", "expected an object");
    Hints hints;
    // Runs before the check for "levels", so a misspelt "level" is reported as an unknown key
    // rather than as a missing array.
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "levels") Fail(name, "/" + it.key(), "unknown key");
    const auto levels = doc.find("levels");
    if (levels == doc.end() || !levels->is_array()) Fail(name, "/levels", "expected an array");
    for (size_t i = 0; i < levels->size(); ++i) {
        const std::string path = "/levels/" + std::to_string(i);
        const nlohmann::json& l = (*levels)[i];
        if (!l.is_object()) Fail(name, path, "expected an object");
        LevelHint hint;
        bool haveLevel = false;
        for (auto it = l.begin(); it != l.end(); ++it) {
            if (it.key() == "level") {
                if (!it->is_number_integer() || it->get<int>() < 0) Fail(name, path + "/level", "expected a level index");
                hint.level = it->get<int>();
                haveLevel = true;
            } else if (it.key() == "steps") {
                if (!it->is_array()) Fail(name, path + "/steps", "expected an array");
                for (size_t s = 0; s < it->size(); ++s)
                    hint.steps.push_back(ReadStep((*it)[s], name, path + "/steps/" + std::to_string(s)));
            } else {
                Fail(name, path + "/" + it.key(), "unknown key");
            }
        }
        if (!haveLevel) Fail(name, path, "missing \"level\"");
        // Must come before the push_back, or the level would find itself. If entries 1 and 4 both
        // say level 3, the error points at /levels/4/level.
        if (hints.Find(hint.level)) Fail(name, path + "/level", "level " + std::to_string(hint.level) + " is listed twice");
        hints.levels.push_back(std::move(hint));
    }
    return hints;
}

}  // namespace skyline::autoplay
