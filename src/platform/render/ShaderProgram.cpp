/*
 * Compiles and links a vertex and a fragment shader into one GL program and sets its uniforms by
 * name. Build must succeed before Use, and Use must come before Set, because glUniform calls write
 * to the program in use. Uniform locations are looked up once and then kept in locations_. A GL
 * context must be current for all of it.
 */
#include "platform/render/ShaderProgram.h"

#include <epoxy/gl.h>

#include <glm/gtc/type_ptr.hpp>

#include "platform/render/GpuHandle.h"

namespace engine {

namespace {

std::string Header() {
  // GLSL wants #version ahead of all other code, so this text leads the source and the defines
  // follow it.
  if (epoxy_is_desktop_gl()) return "#version 330 core\n";
  // GLSL ES sets no default precision for floats in fragment shaders or for shadow samplers, so
  // they are named here.
  return "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n";
}

GLuint Compile(GLenum kind, const std::string& source, std::string& log) {
  GLuint shader = glCreateShader(kind);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char buffer[2048] = {};
    // One byte less than the buffer; a longer log is cut off.
    glGetShaderInfoLog(shader, sizeof(buffer) - 1, nullptr, buffer);
    log = buffer;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

ShaderProgram::~ShaderProgram() {
  // After a context change the same number could name another program in the new context, so only
  // a program of the current context is deleted.
  if (program_ && context_ == gpu::ContextGeneration()) glDeleteProgram(program_);
}

bool ShaderProgram::Build(const std::string& name, const char* vertexSource, const char* fragmentSource,
                          const std::string& defines, std::string& error) {
  std::string head = Header() + defines;
  std::string log;
  GLuint vs = Compile(GL_VERTEX_SHADER, head + vertexSource, log);
  if (!vs) {
    error = name + " vertex shader: " + log;
    return false;
  }
  GLuint fs = Compile(GL_FRAGMENT_SHADER, head + fragmentSource, log);
  if (!fs) {
    // The vertex shader has already compiled and would leak on this early return.
    glDeleteShader(vs);
    error = name + " fragment shader: " + log;
    return false;
  }
  program_ = glCreateProgram();
  glAttachShader(program_, vs);
  glAttachShader(program_, fs);
  glLinkProgram(program_);
  // Attached shaders are only marked here; GL frees them together with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program_, GL_LINK_STATUS, &ok);
  if (!ok) {
    char buffer[2048] = {};
    glGetProgramInfoLog(program_, sizeof(buffer) - 1, nullptr, buffer);
    error = name + " program: " + buffer;
    glDeleteProgram(program_);
    // Zero keeps the destructor from deleting it again.
    program_ = 0;
    return false;
  }
  context_ = gpu::ContextGeneration();
  return true;
}

void ShaderProgram::Use() const { glUseProgram(program_); }

int ShaderProgram::Location(const char* name) {
  auto it = locations_.find(name);
  if (it != locations_.end()) return it->second;
  int location = glGetUniformLocation(program_, name);
  // A name the program does not use gives -1. That is kept too, so GL is not asked again, and
  // glUniform calls ignore -1.
  locations_[name] = location;
  return location;
}

void ShaderProgram::Set(const char* name, int value) { glUniform1i(Location(name), value); }
void ShaderProgram::Set(const char* name, float value) { glUniform1f(Location(name), value); }
void ShaderProgram::Set(const char* name, const glm::vec2& v) { glUniform2fv(Location(name), 1, glm::value_ptr(v)); }
void ShaderProgram::Set(const char* name, const glm::vec3& v) { glUniform3fv(Location(name), 1, glm::value_ptr(v)); }
void ShaderProgram::Set(const char* name, const glm::vec4& v) { glUniform4fv(Location(name), 1, glm::value_ptr(v)); }
void ShaderProgram::Set(const char* name, const glm::mat4& m) {
  // GL_FALSE because glm already stores matrices by column, as GL expects.
  glUniformMatrix4fv(Location(name), 1, GL_FALSE, glm::value_ptr(m));
}
void ShaderProgram::SetArray(const char* name, const glm::vec4* values, int count) {
  // `values` must point to at least `count` vectors lying one after another.
  glUniform4fv(Location(name), count, glm::value_ptr(values[0]));
}

}  // namespace engine
