#include "engine/core/layers.h"

#include <array>

namespace engine {
namespace {
constexpr std::array<std::string_view, LayerMask::kLayers> kNames = {
    "Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "Enemy", "Dead",
};
}

int LayerMask::NameToLayer(std::string_view name) {
  if (name.empty()) return -1;
  for (int i = 0; i < kLayers; ++i)
    if (kNames[static_cast<std::size_t>(i)] == name) return i;
  return -1;
}

std::string LayerMask::LayerToName(int layer) {
  if (layer < 0 || layer >= kLayers) return {};
  return std::string(kNames[static_cast<std::size_t>(layer)]);
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  int mask = 0;
  for (auto n : names) {
    int l = NameToLayer(n);
    if (l >= 0) mask |= 1 << l;
  }
  return mask;
}

int LayerMask::DefaultRaycastLayers() { return ~(1 << 2); }

}  // namespace engine
