#pragma once
// A material: the colour (its alpha is the opacity), the render mode and the
// named properties shaders read. Shared between renderers as an asset
// (std::shared_ptr); a renderer that needs its own copy clones it.
#include <map>
#include <set>
#include <string>

#include <glm/glm.hpp>

namespace engine {

using Color = glm::vec4;

// The standard lit material's blend modes, stored in its "_Mode" float.
enum class MaterialRenderMode { Opaque = 0, Cutout = 1, Fade = 2, Transparent = 3 };

class Material {
 public:
  explicit Material(std::string name = "Material") : name_(std::move(name)) {}

  const std::string& name() const { return name_; }
  Color color{1, 1, 1, 1};
  float opacity() const { return color.a; }
  void opacity(float a) { color.a = a; }

  // Read from and written to "_Mode"; a value out of range reads as Opaque.
  MaterialRenderMode renderMode() const;
  void renderMode(MaterialRenderMode mode) { SetFloat("_Mode", static_cast<float>(mode)); }
  // -1 uses the shader's own queue.
  int renderQueue = -1;

  // Unset properties read as 0 (and a zero vector), as shaders see them.
  bool HasProperty(const std::string& name) const;
  void SetFloat(const std::string& name, float v) { floats_[name] = v; }
  float GetFloat(const std::string& name) const;
  void SetInt(const std::string& name, int v) { ints_[name] = v; }
  int GetInt(const std::string& name) const;
  void SetVector(const std::string& name, glm::vec4 v) { vectors_[name] = v; }
  glm::vec4 GetVector(const std::string& name) const;

  void EnableKeyword(const std::string& k) { keywords_.insert(k); }
  void DisableKeyword(const std::string& k) { keywords_.erase(k); }
  bool IsKeywordEnabled(const std::string& k) const { return keywords_.count(k) > 0; }
  const std::set<std::string>& keywords() const { return keywords_; }

 private:
  std::string name_;
  std::map<std::string, float> floats_;
  std::map<std::string, int> ints_;
  std::map<std::string, glm::vec4> vectors_;
  std::set<std::string> keywords_;
};

}  // namespace engine
