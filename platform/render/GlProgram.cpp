#include "platform/render/GlProgram.h"

#include <algorithm>
#include <vector>

namespace sky::gl {

namespace {
// Shaders and programs report status and log through entry points of the same shape, so one
// reader serves both. Returns true when `statusName` is set; otherwise `log` holds the driver's log.
bool CheckStatus(GLuint object, GLenum statusName, PFNGLGETSHADERIVPROC getIv, PFNGLGETSHADERINFOLOGPROC getLog,
                 std::string& log) {
    GLint ok = 0;
    getIv(object, statusName, &ok);
    if (ok) return true;
    GLint len = 0;
    getIv(object, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> buf(static_cast<size_t>(std::max(len, 1)));
    getLog(object, len, nullptr, buf.data());
    log = buf.data();
    return false;
}

GLuint Compile(GLenum type, const char* source, std::string& error) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    std::string log;
    if (!CheckStatus(s, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog, log)) {
        error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

GLuint BuildProgram(const char* vs, const char* fs, std::string& error) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return 0;
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    std::string log;
    if (!CheckStatus(p, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog, log)) {
        error = "link: " + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

}  // namespace sky::gl
