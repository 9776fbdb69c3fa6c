#pragma once
// A mesh asset: one primitive, or a small composite of primitives, each placed
// in the renderer's local space and drawn with one of its material slots.
#include <glm/glm.hpp>
#include <vector>

#include "engine/render/primitive_mesh.h"

namespace engine {

struct MeshPart {
  PrimitiveType primitive = PrimitiveType::Cube;
  glm::vec3 position{0, 0, 0};
  glm::vec3 rotation{0, 0, 0};  // Euler degrees, as transforms
  glm::vec3 scale{1, 1, 1};
  int material = 0;  // the renderer's slot

  glm::mat4 LocalMatrix() const;

  template <class S>
  static void Describe(S& s) {
    s.Field("primitive", &MeshPart::primitive)
        .Field("position", &MeshPart::position)
        .Field("rotation", &MeshPart::rotation)
        .Field("scale", &MeshPart::scale)
        .Field("material", &MeshPart::material);
  }
};

class Mesh {
 public:
  std::vector<MeshPart> parts;
  // The highest slot a part uses, plus one.
  int slotCount() const;
};

}  // namespace engine
