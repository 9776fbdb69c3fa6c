/*
 * Keeps the table of layer names and turns names into layer numbers and bit masks. Lookups read
 * one shared table, which starts with the built-in names until SetNames replaces it.
 */
#include "engine/core/layers.h"

#include "engine/core/log.h"

namespace engine {
namespace {
LayerMask::Names MakeBuiltins() {
  LayerMask::Names n;
  n[0] = "Default";
  n[1] = "TransparentFX";
  n[2] = "Ignore Raycast";
  n[4] = "Water";
  n[5] = "UI";
  return n;
}
LayerMask::Names& Current() {
  static LayerMask::Names names = MakeBuiltins();
  return names;
}
}  // namespace

const LayerMask::Names& LayerMask::BuiltinNames() {
  static const Names names = MakeBuiltins();
  return names;
}

void LayerMask::SetNames(const Names& names) {
  // Slots below kFirstUserLayer keep their built-in names whatever the caller passes there.
  Names merged = BuiltinNames();
  for (int i = kFirstUserLayer; i < kLayers; ++i) merged[static_cast<std::size_t>(i)] = names[static_cast<std::size_t>(i)];
  Current() = merged;
}

const LayerMask::Names& LayerMask::CurrentNames() { return Current(); }

int LayerMask::Find(const Names& names, std::string_view name) {
  // Unnamed slots hold empty strings, so an empty name would otherwise match the first of them.
  if (name.empty()) return -1;
  for (int i = 0; i < kLayers; ++i)
    if (names[static_cast<std::size_t>(i)] == name) return i;
  return -1;
}

int LayerMask::NameToLayer(std::string_view name) { return Find(Current(), name); }

std::string LayerMask::LayerToName(int layer) {
  if (layer < 0 || layer >= kLayers) return {};
  return Current()[static_cast<std::size_t>(layer)];
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  int mask = 0;
  for (auto n : names) {
    const int l = NameToLayer(n);
    // An unknown name is logged and adds no bit; "Default" and "Water" give 1 | 16 = 17.
    if (l >= 0)
      mask |= 1 << l;
    else
      Log::Error("LayerMask.GetMask: no layer is named \"{}\"", n);
  }
  return mask;
}

// Every bit except that of layer 2, "Ignore Raycast".
int LayerMask::DefaultRaycastLayers() { return ~(1 << 2); }

}  // namespace engine
