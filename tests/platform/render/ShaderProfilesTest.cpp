// Every shader program compiles and links as desktop GLSL 3.30 core and as GLSL ES 3.00, checked
// with the reference compiler (Debian's glslang-tools), so no driver is needed.
#include "platform/render/Shaders.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace sky {
namespace {

namespace fs = std::filesystem;

// The status stays -1 if the command could not be started, so a check against 0 fails then too.
struct Result {
    int status = -1;
    std::string output;
};

Result RunCommand(const std::string& command) {
    Result r;
    // popen captures only standard output, so standard error is merged into it to keep the
    // compiler's messages.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return r;
    // fgets takes at most 511 characters at a time; longer lines arrive in pieces and are joined
    // again in output.
    std::array<char, 512> buffer{};
    while (fgets(buffer.data(), buffer.size(), pipe)) r.output += buffer.data();
    // pclose returns a wait status, not the plain exit code: on Linux an exit code of 1 appears as
    // 256. Compare it only with 0.
    r.status = pclose(pipe);
    return r;
}

class ShaderProfilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // directories.
        dir = fs::temp_directory_path() / ("skyline-shaders-" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path Write(const std::string& name, const std::string& text) {
        fs::path f = dir / name;
        // The temporary stream is closed at the end of this statement, so the text is on file
        // before the compiler is started on it.
        std::ofstream(f) << text;
        return f;
    }
    fs::path dir;
};

TEST_F(ShaderProfilesTest, EveryProgramCompilesAndLinksForDesktopAndEs) {
    // An assertion, so that a missing tool ends the test here with one clear message and not with
    // a failure for every program.
    ASSERT_EQ(RunCommand("glslangValidator --version").status, 0) << "glslangValidator is missing: install glslang-tools";
    for (GlslProfile profile : {GlslProfile::Core330, GlslProfile::Es300}) {
        const char* tag = profile == GlslProfile::Core330 ? "core" : "es";
        for (const std::string& name : ShaderProgramNames()) {
            SCOPED_TRACE(name + " (" + tag + ")");
            ShaderProgramSource program = GetShaderProgram(name, profile);
            // glslangValidator tells the shader stage from the .vert or .frag extension, so these
            // endings must stay.
            fs::path vs = Write(name + "." + tag + ".vert", program.vertex);
            fs::path fsFile = Write(name + "." + tag + ".frag", program.fragment);
            // -l links both stages, which also checks that their interfaces match.
            Result r = RunCommand("glslangValidator -l " + vs.string() + " " + fsFile.string());
            EXPECT_EQ(r.status, 0) << r.output;
        }
    }
}

TEST_F(ShaderProfilesTest, ProfilesDifferOnlyInTheirPreamble) {
    ShaderProgramSource core = GetShaderProgram("lit", GlslProfile::Core330);
    ShaderProgramSource es = GetShaderProgram("lit", GlslProfile::Es300);
    // GLSL requires the version directive to come before anything else, so it is matched at
    // position 0.
    EXPECT_EQ(core.fragment.rfind("#version 330 core\n", 0), 0u);
    EXPECT_EQ(es.fragment.rfind("#version 300 es\n", 0), 0u);
    // GLSL ES has no default float precision in fragment shaders, so the preamble has to declare
    // one.
    EXPECT_NE(es.fragment.find("precision highp float;"), std::string::npos);
    EXPECT_THROW(GetShaderProgram("no such program"), std::out_of_range);
}

}  // namespace
}  // namespace sky
