#pragma once
// OpenGL shader programs for the 3D renderer and the UI's draw-list renderer.
// Callers hold a current OpenGL 3.3 core context.
#include <epoxy/gl.h>

#include <string>

namespace sky::gl {

// Compiles and links a program; on failure returns 0 and sets `error` with the driver's log.
GLuint BuildProgram(const char* vertexSource, const char* fragmentSource, std::string& error);

}  // namespace sky::gl
