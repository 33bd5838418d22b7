/*
 * Owns one GL program and sends values to its uniforms. The order is build, then use, then
 * setUniform, because the glUniform calls act on whichever program is current.
 */
#pragma once
// A linked GLSL program. Internal to the back end.

#include <string>

#include <epoxy/gl.h>
#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace gw::gfx {

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    // A copy would hold the same id, and both destructors would delete it.
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Logs compile and link errors under the given name.
    bool build(const std::string& name, const char* vertexSource, const char* fragmentSource);
    void use() const { glUseProgram(id_); }
    // Gives -1 for a name that is not an active uniform; GL silently ignores values set at that
    // location.
    GLint uniform(const char* name) const { return glGetUniformLocation(id_, name); }
    GLuint id() const { return id_; }

private:
    GLuint id_ = 0;
};

inline void setUniform(GLint loc, float v) { glUniform1f(loc, v); }
inline void setUniform(GLint loc, int v) { glUniform1i(loc, v); }
inline void setUniform(GLint loc, const glm::vec2& v) { glUniform2fv(loc, 1, glm::value_ptr(v)); }
inline void setUniform(GLint loc, const glm::vec3& v) { glUniform3fv(loc, 1, glm::value_ptr(v)); }
inline void setUniform(GLint loc, const glm::vec4& v) { glUniform4fv(loc, 1, glm::value_ptr(v)); }
// glm stores matrices by column, as GL expects, so no transpose is needed.
inline void setUniform(GLint loc, const glm::mat3& m) { glUniformMatrix3fv(loc, 1, GL_FALSE, glm::value_ptr(m)); }
inline void setUniform(GLint loc, const glm::mat4& m) { glUniformMatrix4fv(loc, 1, GL_FALSE, glm::value_ptr(m)); }

}  // namespace gw::gfx
