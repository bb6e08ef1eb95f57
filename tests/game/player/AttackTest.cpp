/*
 * Writes malformed blow files into a temporary content root and loads each one as an Attack. The
 * load has to return nothing and fill in an error that contains the text listed for that case. The
 * cases share one world but use separate file names, so no load can be answered by an earlier one.
 */
#include "game/player/Attack.h"

#include "platform/core/World.h"
#include "tests/support/GameWorld.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace skyline::test {
namespace {

using namespace sky;

// A bad blow file is refused with the file and the JSON path of the bad value.
TEST(AttackLoad, ABadFileNamesTheFileAndThePath) {
    // The process id keeps test processes that run side by side out of each other's folder.
    const auto root = std::filesystem::temp_directory_path() / ("skyline-attacks-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    struct Case {
        const char* file;
        const char* text;
        const char* error;  // in the error text
    };
    // Kept in a named string because the table stores only its c_str() pointer, which must stay
    // valid until the loop writes the file. The brackets balance, so the text is well-formed JSON,
    // 200 levels deep.
    const std::string deep = std::string(200, '[') + std::string(200, ']');
    const Case cases[] = {
        {"NotJson.json", R"({"PlayerAnimatorOV": )", "NotJson.json: /: "},
        {"TooDeep.json", deep.c_str(), "TooDeep.json: /"},
        {"Array.json", "[]", "Array.json: /: expected an object"},
        {"Kick.json", R"({"PlayerAnimatorOV": "a.json", "Kick": 1})", "Kick.json: /Kick: unknown key"},
        {"Damage.json", R"({"PlayerAnimatorOV": "a.json", "m_Damage": "ten"})", "Damage.json: /m_Damage: expected a number"},
        {"Huge.json", R"({"PlayerAnimatorOV": "a.json", "m_Damage": 1e300})", "Huge.json: /m_Damage: expected a finite"},
        {"NoBlow.json", R"({"m_Damage": 3})", "NoBlow.json: /PlayerAnimatorOV: required"},
        {"NumberBlow.json", R"({"PlayerAnimatorOV": 3})", "NumberBlow.json: /PlayerAnimatorOV: expected a content path"},
        {"Missing.json", R"({"PlayerAnimatorOV": "animation/None.json"})", "Missing.json: /PlayerAnimatorOV: "},
    };
    WorldOptions options = GameWorldOptions();
    options.contentRoot = root;
    World world(options);
    EnsureAttackAssets(world);
    for (const Case& c : cases) {
        // The unnamed stream is closed at the end of this statement, so the text is on disk before
        // the load reads it.
        std::ofstream(root / c.file) << c.text;
        std::string error;
        EXPECT_FALSE(world.assets().Load<Attack>(c.file, &error)) << c.file;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    // Reached even when a case fails, because the loop uses EXPECT and not ASSERT, which would
    // leave the test early.
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace skyline::test
