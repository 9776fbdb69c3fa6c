#pragma once
// The built-in shapes, as flat-shaded triangle lists (every triangle carries
// its own face normal). Sizes follow the engine's primitives: a unit cube, a
// sphere of diameter 1, capsule and cylinder 2 high and 1 wide, a 10 x 10
// ground plane facing up, a unit quad facing -z (towards a default camera).
#include <glm/glm.hpp>
#include <optional>
#include <string_view>
#include <vector>

namespace engine {

enum class PrimitiveType { Sphere = 0, Capsule = 1, Cylinder = 2, Cube = 3, Plane = 4, Quad = 5 };

std::string_view PrimitiveTypeName(PrimitiveType t);
std::optional<PrimitiveType> ParsePrimitiveType(std::string_view name);

struct MeshVertex {
  glm::vec3 position;
  glm::vec3 normal;
};

struct MeshData {
  std::vector<MeshVertex> vertices;  // three per triangle
  glm::vec3 boundsMin{0}, boundsMax{0};
};

// Built once per type and kept.
const MeshData& PrimitiveMesh(PrimitiveType t);

}  // namespace engine
