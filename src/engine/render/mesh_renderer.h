#pragma once
// The engine's drawable and light components, and the per-engine registry the
// renderer reads. A component is in the registry exactly while it takes part
// (enabled, on an object active in the hierarchy of a running scene).
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "engine/core/system_member.h"

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/primitive_mesh.h"
#include "engine/render/render_settings.h"

namespace engine {

class Engine;
class MeshRenderer;
class Light;

// One of the engine's systems: made on first use, ended with its engine.
class RenderRegistry {
 public:
  static std::shared_ptr<RenderRegistry> For(Engine& engine);
  // Null until a component of that engine has taken part.
  static const RenderRegistry* Find(const Engine& engine);

  // Kept by the components themselves (see SystemMember), in the order they
  // started taking part.
  std::vector<MeshRenderer*> renderers;
  std::vector<Light*> lights;
};

class MeshRenderer : public SystemMember<MeshRenderer, RenderRegistry, &RenderRegistry::renderers> {
 public:
  static std::shared_ptr<RenderRegistry> SystemFor(Engine& e) { return RenderRegistry::For(e); }
  PrimitiveType primitive = PrimitiveType::Cube;
  // When set, drawn instead of `primitive`; may be swapped at any time.
  std::shared_ptr<const Mesh> mesh;
  Material material;  // slot 0
  std::vector<Material> additionalMaterials;  // slots 1 and up
  bool castShadows = true;
  bool receiveShadows = true;

  int materialCount() const { return 1 + static_cast<int>(additionalMaterials.size()); }
  // A slot the renderer lacks reads as slot 0.
  const Material& MaterialAt(int slot) const;
  // Sets a slot, adding slots up to it as copies of slot 0.
  void SetMaterial(int slot, const Material& m);

  struct Part {
    PrimitiveType primitive;
    glm::mat4 local;
    const Material* material;
  };
  // What is drawn: the mesh's parts, or the primitive alone.
  std::vector<Part> Parts() const;

  // World-space box around what is drawn.
  void WorldBounds(glm::vec3& min, glm::vec3& max) const;

  static void Describe(Schema<MeshRenderer>& s) {
    s.Field("primitive", &MeshRenderer::primitive)
        .Field("mesh", &MeshRenderer::mesh)
        .Field("material", &MeshRenderer::material)
        .Field("additionalMaterials", &MeshRenderer::additionalMaterials)
        .Field("castShadows", &MeshRenderer::castShadows)
        .Field("receiveShadows", &MeshRenderer::receiveShadows);
  }
};

enum class LightType { Spot = 0, Directional = 1, Point = 2 };

// Only directional lights are drawn: the brightest one lights the scene and
// casts its shadows.
class Light : public SystemMember<Light, RenderRegistry, &RenderRegistry::lights> {
 public:
  static std::shared_ptr<RenderRegistry> SystemFor(Engine& e) { return RenderRegistry::For(e); }
  LightType type = LightType::Directional;
  glm::vec4 color{1, 0.957f, 0.839f, 1};
  float intensity = 1;
  LightShadows shadows = LightShadows::Soft;
  float shadowStrength = 1;  // 0: no darkening, 1: full shadow

  static void Describe(Schema<Light>& s) {
    s.Field("lightType", &Light::type)  // "type" names the component in content
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("shadows", &Light::shadows)
        .Field("shadowStrength", &Light::shadowStrength);
  }
};

// The light that lights the scene: the brightest participating directional one.
const Light* MainLight(const RenderRegistry* registry);

}  // namespace engine
