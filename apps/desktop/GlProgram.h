#pragma once
// A linked GLSL program and its uniform look-ups.
#include <GL/glew.h>

#include <cstddef>
#include <string>
#include <unordered_map>

#include "engine/core/Math.h"
#include "engine/render/Matrix4.h"

namespace desktop {

// OpenGL takes offsets into the bound buffer as pointers.
inline const void* BufferOffset(std::size_t bytes) {
    return reinterpret_cast<const void*>(bytes);  // NOLINT(performance-no-int-to-ptr)
}

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // False with the compiler's or linker's message, prefixed with `name`.
    bool Build(const char* name, const char* vertexSource, const char* fragmentSource, std::string& error);
    void Use() const { glUseProgram(program_); }
    GLuint id() const { return program_; }

    GLint Location(const char* uniform);
    void Set(const char* uniform, int v) { glUniform1i(Location(uniform), v); }
    void Set(const char* uniform, float v) { glUniform1f(Location(uniform), v); }
    void Set(const char* uniform, engine::Vec2 v) { glUniform2f(Location(uniform), v.x, v.y); }
    void Set(const char* uniform, engine::Vec3 v) { glUniform3f(Location(uniform), v.x, v.y, v.z); }
    void Set(const char* uniform, engine::Color c) { glUniform4f(Location(uniform), c.r, c.g, c.b, c.a); }
    void Set(const char* uniform, const engine::Matrix4& m) {
        glUniformMatrix4fv(Location(uniform), 1, GL_FALSE, m.m.data());
    }

private:
    GLuint program_ = 0;
    std::unordered_map<std::string, GLint> locations_;
};

}  // namespace desktop
