/*
 * Switches a material between four blend modes and looks up its named properties. ChangeRenderMode
 * writes one table row into the same stores that the getters, srcBlend, zWrite and alphaTest read,
 * so drawing follows the mode without a separate copy of it.
 */
#include "engine/render/material.h"

#include <cmath>

namespace engine {

BlendMode Material::renderMode() const {
  // Rounding makes a stored 1.9999 count as 2, and a missing "_Mode" reads as Opaque.
  const int m = static_cast<int>(std::lround(GetFloat("_Mode", 0)));
  return m >= 0 && m <= 3 ? static_cast<BlendMode>(m) : BlendMode::Opaque;
}

void Material::ChangeRenderMode(int mode) {
  struct Row {
    int src, dst, zwrite;
    bool test, blend, premultiply;
    int queue;
  };
  // Indexed by mode, so the rows must stay in BlendMode's order.
  static constexpr Row kRows[] = {
      {kBlendOne, kBlendZero, 1, false, false, false, -1},
      {kBlendOne, kBlendZero, 1, true, false, false, 2450},
      {kBlendSrcAlpha, kBlendOneMinusSrcAlpha, 0, false, true, false, 3000},
      {kBlendOne, kBlendOneMinusSrcAlpha, 0, false, false, true, 3000},
  };
  if (mode < 0 || mode > 3) return;
  const Row& r = kRows[mode];
  SetFloat("_Mode", static_cast<float>(mode));
  SetInt("_SrcBlend", r.src);
  SetInt("_DstBlend", r.dst);
  SetInt("_ZWrite", r.zwrite);
  // Disabling matters as much as enabling: going from Fade to Transparent must clear
  // "_ALPHABLEND_ON".
  auto keyword = [this](const char* k, bool on) { on ? EnableKeyword(k) : DisableKeyword(k); };
  keyword("_ALPHATEST_ON", r.test);
  keyword("_ALPHABLEND_ON", r.blend);
  keyword("_ALPHAPREMULTIPLY_ON", r.premultiply);
  renderQueue = r.queue;
}

float Material::GetFloat(const std::string& name, float fallback) const {
  auto it = floats_.find(name);
  return it == floats_.end() ? fallback : it->second;
}

int Material::GetInt(const std::string& name, int fallback) const {
  auto it = ints_.find(name);
  return it == ints_.end() ? fallback : it->second;
}

glm::vec4 Material::GetVector(const std::string& name, const glm::vec4& fallback) const {
  auto it = vectors_.find(name);
  return it == vectors_.end() ? fallback : it->second;
}

}  // namespace engine
