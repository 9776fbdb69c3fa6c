#pragma once
// The named layer table: the engine's built-in layers plus the game's.
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

class LayerMask {
 public:
  static constexpr int kLayers = 32;
  static int NameToLayer(std::string_view name);  // -1 when unknown
  static std::string LayerToName(int layer);      // "" when unnamed
  static int GetMask(std::initializer_list<std::string_view> names);
  // Every layer except "Ignore Raycast": what queries use by default.
  static int DefaultRaycastLayers();
};

}  // namespace engine
