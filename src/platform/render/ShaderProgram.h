#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>

#include <glm/glm.hpp>

namespace engine {

// A linked GL program made from GLSL ES 3.00-level sources. The version line is
// added here: "#version 330 core" on desktop GL, "#version 300 es" on GLES.
class ShaderProgram {
 public:
  ShaderProgram() = default;
  ~ShaderProgram();
  ShaderProgram(const ShaderProgram&) = delete;
  ShaderProgram& operator=(const ShaderProgram&) = delete;

  // `defines` is inserted after the version line (e.g. "#define TERRAIN\n").
  bool Build(const std::string& name, const char* vertexSource, const char* fragmentSource, const std::string& defines,
             std::string& error);
  void Use() const;
  uint32_t id() const { return program_; }

  // Uniform names must be string literals (their address is the cache key).
  int Location(const char* name);
  void Set(const char* name, int value);
  void Set(const char* name, float value);
  void Set(const char* name, const glm::vec2& value);
  void Set(const char* name, const glm::vec3& value);
  void Set(const char* name, const glm::vec4& value);
  void Set(const char* name, const glm::mat4& value);
  void SetArray(const char* name, const glm::vec4* values, int count);

 private:
  uint32_t program_ = 0;
  uint64_t context_ = 0;
  std::unordered_map<const char*, int> locations_;
};

}  // namespace engine
