#pragma once
// The GLSL of every program the 3D renderer and the UI build, written once and emitted for
// two profiles: desktop OpenGL 3.3 core (what the window runs today) and OpenGL ES 3.0 (phones
// later). The profile adds the version line and the ES precision qualifiers; the bodies use
// only what both profiles share.
#include <string>
#include <string_view>
#include <vector>

namespace sky {

enum class GlslProfile { Core330, Es300 };

struct ShaderProgramSource {
    std::string name;
    std::string vertex;
    std::string fragment;
};

// "lit", "dynamic", "depth", "sky", "ui", "dissolve".
const std::vector<std::string>& ShaderProgramNames();
// The program's two stages for `profile`. Throws std::out_of_range for an unknown name.
ShaderProgramSource GetShaderProgram(std::string_view name, GlslProfile profile = GlslProfile::Core330);

}  // namespace sky
