#pragma once
// A reference to a content file whose loader lives in another layer (sound
// clips, meshes, materials). The content loader checks that the file exists;
// empty means "none".
#include <string>

namespace engine {

struct AssetPath {
  std::string path;  // relative to the content folder

  bool empty() const { return path.empty(); }
  bool operator==(const AssetPath&) const = default;
};

// A colour in linear RGBA, 0..1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
};

}  // namespace engine
