/*
 * Builds the six built-in shapes as flat-shaded triangles and keeps them for the life of the
 * program. Build makes flat shapes from Quad and round ones by spinning an Arc or a hand-written
 * profile with Revolve; both end in Tri, which sets the normals. Bounds are then measured from the
 * finished vertices. The name table and the mesh table are indexed by PrimitiveType, so both must
 * keep the enum's order.
 */
#include "engine/render/primitive_mesh.h"

#include <array>
#include <cmath>
#include <glm/gtc/constants.hpp>

namespace engine {
namespace {

constexpr std::array<std::string_view, 6> kNames = {"Sphere", "Capsule", "Cylinder", "Cube", "Plane", "Quad"};

// Triangles are wound so that the face normal is cross(b - a, c - a).
void Tri(MeshData& m, glm::vec3 a, glm::vec3 b, glm::vec3 c) {
  glm::vec3 n = glm::cross(b - a, c - a);
  // This length is twice the triangle's area, so a collapsed triangle gives about zero and must be
  // dropped before the division.
  const float len = glm::length(n);
  if (len < 1e-9f) return;  // degenerate (pole of a sphere)
  n /= len;
  m.vertices.push_back({a, n});
  m.vertices.push_back({b, n});
  m.vertices.push_back({c, n});
}

// A quad a-b-c-d in order around its face.
void Quad(MeshData& m, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
  // Where two neighbouring corners coincide, as at a pole, one half is empty and Tri drops it
  // while the other half remains.
  Tri(m, a, b, c);
  Tri(m, a, c, d);
}

// Surface of revolution around y from a profile of (radius, y) points going
// from bottom to top; outward faces.
void Revolve(MeshData& m, const std::vector<glm::vec2>& profile, int segments) {
  for (int s = 0; s < segments; ++s) {
    const float a0 = glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(segments);
    const float a1 = glm::two_pi<float>() * static_cast<float>(s + 1) / static_cast<float>(segments);
    const glm::vec2 d0(std::cos(a0), std::sin(a0)), d1(std::cos(a1), std::sin(a1));
    // Adding to i rather than subtracting from size() keeps an empty profile from wrapping around
    // to a huge count.
    for (std::size_t i = 0; i + 1 < profile.size(); ++i) {
      const glm::vec2 p = profile[i], q = profile[i + 1];
      auto at = [](glm::vec2 rp, glm::vec2 d) { return glm::vec3(rp.x * d.x, rp.y, rp.x * d.y); };
      // Going up the profile and around +angle (x towards z): outward is
      // cross(up, around) with this order.
      Quad(m, at(p, d0), at(q, d0), at(q, d1), at(p, d1));
    }
  }
}

// Angles are measured from the horizontal: -pi/2 is the bottom, 0 the widest ring, pi/2 the top.
// Returns steps + 1 points, and steps must not be 0. The sphere's 12 steps give 13 points, 15
// degrees apart.
std::vector<glm::vec2> Arc(float radius, float centerY, float fromAngle, float toAngle, int steps) {
  std::vector<glm::vec2> out;
  for (int i = 0; i <= steps; ++i) {
    const float t = fromAngle + (toAngle - fromAngle) * static_cast<float>(i) / static_cast<float>(steps);
    float r = radius * std::cos(t);
    // With a radius of exactly 0 the whole ring becomes one point, so the pole closes without a
    // hole.
    if (std::abs(r) < 1e-5f) r = 0;  // the poles: cos(pi/2) is not quite 0
    out.emplace_back(r, centerY + radius * std::sin(t));
  }
  return out;
}

MeshData Build(PrimitiveType t) {
  MeshData m;
  const float h = 0.5f;
  constexpr int kSegments = 24;
  const float halfPi = glm::half_pi<float>();
  switch (t) {
    case PrimitiveType::Cube: {
      const glm::vec3 p[8] = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h},
                              {-h, -h, h},  {h, -h, h},  {h, h, h},  {-h, h, h}};
      // Corner order decides which way a face looks. Here b - a is (0, 1, 0) and c - a is (1, 1,
      // 0), whose cross product is (0, 0, -1).
      Quad(m, p[0], p[3], p[2], p[1]);  // -z
      Quad(m, p[5], p[6], p[7], p[4]);  // +z
      Quad(m, p[4], p[7], p[3], p[0]);  // -x
      Quad(m, p[1], p[2], p[6], p[5]);  // +x
      Quad(m, p[3], p[7], p[6], p[2]);  // +y
      Quad(m, p[0], p[1], p[5], p[4]);  // -y
      break;
    }
    case PrimitiveType::Quad:
      Quad(m, {-h, -h, 0}, {-h, h, 0}, {h, h, 0}, {h, -h, 0});
      break;
    case PrimitiveType::Plane: {
      constexpr int kCells = 10;
      for (int i = 0; i < kCells; ++i)
        for (int j = 0; j < kCells; ++j) {
          // The cells start at -5 to 4 and are 1 wide, so the plane spans -5 to 5.
          const float x0 = -5.0f + static_cast<float>(i), z0 = -5.0f + static_cast<float>(j);
          Quad(m, {x0, 0, z0}, {x0, 0, z0 + 1}, {x0 + 1, 0, z0 + 1}, {x0 + 1, 0, z0});
        }
      break;
    }
    case PrimitiveType::Sphere:
      Revolve(m, Arc(h, 0, -halfPi, halfPi, 12), kSegments);
      break;
    case PrimitiveType::Capsule: {
      // The half spheres are centred at y -0.5 and 0.5. Joining the lists links (0.5, -0.5) to
      // (0.5, 0.5), which becomes the straight wall, for a total height of 2.
      auto profile = Arc(h, -h, -halfPi, 0, 6);
      auto top = Arc(h, h, 0, halfPi, 6);
      profile.insert(profile.end(), top.begin(), top.end());
      Revolve(m, profile, kSegments);
      break;
    }
    case PrimitiveType::Cylinder:
      // The end points at radius 0 make the flat caps; without them the tube would be open.
      Revolve(m, {{0, -1}, {h, -1}, {h, 1}, {0, 1}}, kSegments);
      break;
  }
  m.boundsMin = glm::vec3(1e30f);
  m.boundsMax = glm::vec3(-1e30f);
  for (const auto& v : m.vertices) {
    m.boundsMin = glm::min(m.boundsMin, v.position);
    m.boundsMax = glm::max(m.boundsMax, v.position);
  }
  return m;
}

}  // namespace

// A value outside the enum throws std::out_of_range.
std::string_view PrimitiveTypeName(PrimitiveType t) { return kNames.at(static_cast<std::size_t>(t)); }

std::optional<PrimitiveType> ParsePrimitiveType(std::string_view name) {
  // The match is exact, so "cube" finds nothing.
  for (std::size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i] == name) return static_cast<PrimitiveType>(i);
  return std::nullopt;
}

const MeshData& PrimitiveMesh(PrimitiveType t) {
  // All six are built on the first call, once even if several threads arrive together, and the
  // returned references stay valid.
  static const std::array<MeshData, 6> meshes = {Build(PrimitiveType::Sphere),   Build(PrimitiveType::Capsule),
                                                 Build(PrimitiveType::Cylinder), Build(PrimitiveType::Cube),
                                                 Build(PrimitiveType::Plane),    Build(PrimitiveType::Quad)};
  return meshes.at(static_cast<std::size_t>(t));
}

}  // namespace engine
