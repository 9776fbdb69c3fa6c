/*
 * Looks up shader properties by name, with floats and ints standing in for each other when only
 * one is set.
 */
#include "engine/effects/material.h"

namespace engine {

MaterialRenderMode Material::renderMode() const {
  // A "_Mode" stored with SetInt works too when no float is set, since GetFloat falls back to
  // ints; 1.5 reads as Opaque.
  const float m = GetFloat("_Mode");
  if (m == 1) return MaterialRenderMode::Cutout;
  if (m == 2) return MaterialRenderMode::Fade;
  if (m == 3) return MaterialRenderMode::Transparent;
  return MaterialRenderMode::Opaque;
}

bool Material::HasProperty(const std::string& n) const {
  return floats_.count(n) || ints_.count(n) || vectors_.count(n) || n == "_Color";
}

float Material::GetFloat(const std::string& n) const {
  auto it = floats_.find(n);
  if (it != floats_.end()) return it->second;
  auto i = ints_.find(n);
  return i != ints_.end() ? static_cast<float>(i->second) : 0.0f;
}

int Material::GetInt(const std::string& n) const {
  auto it = ints_.find(n);
  if (it != ints_.end()) return it->second;
  auto f = floats_.find(n);
  // Truncates towards zero: 2.9 gives 2 and -2.9 gives -2.
  return f != floats_.end() ? static_cast<int>(f->second) : 0;
}

glm::vec4 Material::GetVector(const std::string& n) const {
  // The color field answers for this name, so HasProperty reports it for every material.
  if (n == "_Color") return color;
  auto it = vectors_.find(n);
  return it != vectors_.end() ? it->second : glm::vec4(0);
}

}  // namespace engine
