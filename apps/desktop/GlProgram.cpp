/*
 * Compiles a vertex and a fragment shader, links them into one OpenGL program and remembers its
 * uniform locations. The shader objects live only during Build, while the program is owned until
 * destruction. Building, look-ups and the destructor all call OpenGL, so the context must be
 * current for each.
 */
#include "GlProgram.h"

#include <vector>

namespace desktop {
namespace {

GLuint Compile(GLenum kind, const char* source, std::string& log) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (ok == GL_FALSE) {
        GLint length = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &length);
        // The reported length includes the closing zero. At least one zeroed byte is kept, so an
        // empty log still reads as a valid empty string.
        std::vector<char> text(static_cast<std::size_t>(length > 1 ? length : 1));
        glGetShaderInfoLog(s, length, nullptr, text.data());
        log = text.data();
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Driver logs span several lines, but errors are shown as one: "a\nb\n" becomes "a b".
std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace

GlProgram::~GlProgram() {
    if (program_ != 0) glDeleteProgram(program_);
}

bool GlProgram::Build(const char* name, const char* vertexSource, const char* fragmentSource,
                      std::string& error) {
    std::string log;
    GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, log);
    if (vs == 0) {
        error = std::string(name) + " vertex shader: " + OneLine(log);
        return false;
    }
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, log);
    if (fs == 0) {
        // The vertex shader has already compiled and would leak on this way out.
        glDeleteShader(vs);
        error = std::string(name) + " fragment shader: " + OneLine(log);
        return false;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    // Deleting an attached shader only marks it; OpenGL frees it along with the program. Doing it
    // here covers both link outcomes.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (ok == GL_FALSE) {
        GLint length = 0;
        glGetProgramiv(program_, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> text(static_cast<std::size_t>(length > 1 ? length : 1));
        glGetProgramInfoLog(program_, length, nullptr, text.data());
        error = std::string(name) + " program: " + OneLine(text.data());
        glDeleteProgram(program_);
        // Zero tells the destructor that there is nothing left to delete.
        program_ = 0;
        return false;
    }
    return true;
}

// A name the linked program lacks gives -1, which is cached like any other location; OpenGL
// silently ignores uniform calls on -1.
GLint GlProgram::Location(const char* uniform) {
    auto it = locations_.find(uniform);
    if (it != locations_.end()) return it->second;
    GLint l = glGetUniformLocation(program_, uniform);
    locations_.emplace(uniform, l);
    return l;
}

}  // namespace desktop
