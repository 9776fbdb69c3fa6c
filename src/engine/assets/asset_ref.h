#pragma once
// A reference to a content file whose loader lives in another layer (sound
// clips, meshes, materials). The content loader checks that the file exists;
// empty means "none".
#include <glm/glm.hpp>
#include <string>

namespace engine {

struct AssetPath {
  std::string path;  // relative to the content folder

  bool empty() const { return path.empty(); }
  bool operator==(const AssetPath&) const = default;
};

// A colour in linear RGBA, 0..1, as everywhere in the engine. Content spells
// it "#rrggbb", "#rrggbbaa" or as a list of 3 or 4 numbers.
using Color = glm::vec4;

}  // namespace engine
