#pragma once
// The named layer table: the engine's built-in layers (0 to 5) plus the game's,
// which come from the content's build settings. A LayerMask value is a set of
// layers; content spells it as a list of layer names.
#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

class LayerMask {
 public:
  static constexpr int kLayers = 32;
  // Layers below this one are the engine's own and cannot be renamed.
  static constexpr int kFirstUserLayer = 6;
  using Names = std::array<std::string, kLayers>;

  int value = 0;
  constexpr LayerMask() = default;
  constexpr LayerMask(int v) : value(v) {}  // NOLINT: a mask reads as its bits
  constexpr operator int() const { return value; }
  friend constexpr bool operator==(LayerMask a, LayerMask b) { return a.value == b.value; }

  static int NameToLayer(std::string_view name);  // -1 when unknown
  static std::string LayerToName(int layer);      // "" when unnamed
  // Unknown names add nothing (and are logged).
  static int GetMask(std::initializer_list<std::string_view> names);
  // Every layer except "Ignore Raycast": what queries use by default.
  static int DefaultRaycastLayers();

  // The engine's layers with no game layers.
  static const Names& BuiltinNames();
  // Replaces the game's layer names (entries below kFirstUserLayer are ignored).
  static void SetNames(const Names& names);
  static const Names& CurrentNames();
  // The layer of `name` in a table, -1 when unknown.
  static int Find(const Names& names, std::string_view name);
};

}  // namespace engine
