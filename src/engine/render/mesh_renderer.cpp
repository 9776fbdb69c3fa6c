/*
 * Works out what a renderer draws, with which materials and inside which box, and picks the main
 * light. Parts reduces a mesh or a lone primitive to one list, and WorldBounds walks that same
 * list, so the box follows when the mesh is swapped.
 */
#include "engine/render/mesh_renderer.h"

#include <algorithm>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {
std::shared_ptr<RenderRegistry> RenderRegistry::For(Engine& engine) {
  return engine.ctx<RenderRegistry>([] { return std::make_shared<RenderRegistry>(); });
}

const RenderRegistry* RenderRegistry::Find(const Engine& engine) { return engine.findCtx<RenderRegistry>().get(); }

const Material& MeshRenderer::MaterialAt(int slot) const {
  // Slot n sits at index n - 1; with two additional materials, slot 3 falls back to slot 0.
  if (slot <= 0 || slot >= materialCount()) return material;
  return additionalMaterials[static_cast<std::size_t>(slot - 1)];
}

void MeshRenderer::SetMaterial(int slot, const Material& m) {
  if (slot <= 0) {
    material = m;
    return;
  }
  while (materialCount() <= slot) additionalMaterials.push_back(material);
  // The slot exists by now: setting slot 3 on a renderer with one material adds three copies, then
  // replaces the last.
  additionalMaterials[static_cast<std::size_t>(slot - 1)] = m;
}

// The parts point at this renderer's own materials, so use the list before those change.
std::vector<MeshRenderer::Part> MeshRenderer::Parts() const {
  std::vector<Part> parts;
  if (!mesh) {
    parts.push_back({primitive, glm::mat4(1), &material});
    return parts;
  }
  parts.reserve(mesh->parts.size());
  for (const MeshPart& p : mesh->parts) parts.push_back({p.primitive, p.LocalMatrix(), &MaterialAt(p.material)});
  return parts;
}

void MeshRenderer::WorldBounds(glm::vec3& min, glm::vec3& max) const {
  const glm::mat4 world = transform().localToWorldMatrix();
  min = glm::vec3(1e30f);
  max = glm::vec3(-1e30f);
  for (const Part& part : Parts()) {
    const MeshData& data = PrimitiveMesh(part.primitive);
    const glm::mat4 m = world * part.local;
    // Bits 0, 1 and 2 of i choose x, y and z, so 5 is max x, min y, max z. After a rotation any
    // corner can be the extreme one.
    for (int i = 0; i < 8; ++i) {
      const glm::vec3 corner((i & 1) ? data.boundsMax.x : data.boundsMin.x, (i & 2) ? data.boundsMax.y : data.boundsMin.y,
                             (i & 4) ? data.boundsMax.z : data.boundsMin.z);
      const glm::vec3 w = glm::vec3(m * glm::vec4(corner, 1));
      min = glm::min(min, w);
      max = glm::max(max, w);
    }
  }
  if (min.x > max.x) min = max = glm::vec3(world[3]);  // a mesh of no parts
}

glm::mat4 MeshPart::LocalMatrix() const {
  const glm::mat4 t = glm::translate(glm::mat4(1), position);
  const glm::mat4 r = glm::mat4_cast(EulerToQuaternion(rotation));
  // Applied right to left: scale, then rotate, then move.
  return t * r * glm::scale(glm::mat4(1), scale);
}

int Mesh::slotCount() const {
  int n = 0;
  for (const auto& p : parts) n = std::max(n, p.material + 1);
  return n;
}

const Light* MainLight(const RenderRegistry* registry) {
  if (!registry) return nullptr;
  const Light* best = nullptr;
  // The strict comparison keeps the earliest registered light when intensities are equal.
  for (const Light* l : registry->lights)
    if (l->type == LightType::Directional && (!best || l->intensity > best->intensity)) best = l;
  return best;
}

}  // namespace engine
