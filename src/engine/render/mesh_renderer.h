#pragma once
// The engine's drawable and light components, and the per-engine registry the
// renderer reads. A component is in the registry exactly while it takes part
// (enabled, on an object active in the hierarchy of a running scene).
#include <glm/glm.hpp>
#include <vector>

#include "engine/core/mono_behaviour.h"
#include <memory>

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/primitive_mesh.h"
#include "engine/render/render_settings.h"

namespace engine {

class Engine;
class MeshRenderer;
class Light;

class RenderRegistry {
 public:
  // The registry of an engine; made on first use, dropped when it empties.
  static RenderRegistry& For(const Engine& engine);
  static const RenderRegistry* Find(const Engine& engine);
  // Registries of all engines (each holds at least one component).
  static std::size_t liveCount();

  const std::vector<MeshRenderer*>& renderers() const { return renderers_; }
  const std::vector<Light*>& lights() const { return lights_; }

 private:
  friend class MeshRenderer;
  friend class Light;
  static RenderRegistry* FindMutable(const Engine* engine);
  static void Drop(const Engine* engine);
  std::vector<MeshRenderer*> renderers_;
  std::vector<Light*> lights_;
};

class MeshRenderer : public BuiltinBehaviour {
 public:
  // An engine that goes away drops its scenes without deactivating them.
  ~MeshRenderer() override { OnDeactivate(); }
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

 protected:
  void OnActivate() override;
  void OnDeactivate() override;
  void OnRemove() override { OnDeactivate(); }

 private:
  const Engine* engine_ = nullptr;
};

enum class LightType { Spot = 0, Directional = 1, Point = 2 };

// Only directional lights are drawn: the brightest one lights the scene and
// casts its shadows.
class Light : public BuiltinBehaviour {
 public:
  ~Light() override { OnDeactivate(); }
  LightType type = LightType::Directional;
  glm::vec4 color{1, 0.957f, 0.839f, 1};
  float intensity = 1;
  LightShadows shadows = LightShadows::Soft;
  float shadowStrength = 1;  // 0: no darkening, 1: full shadow

  static void Describe(Schema<Light>& s) {
    s.Field("type", &Light::type)
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("shadows", &Light::shadows)
        .Field("shadowStrength", &Light::shadowStrength);
  }

 protected:
  void OnActivate() override;
  void OnDeactivate() override;
  void OnRemove() override { OnDeactivate(); }

 private:
  const Engine* engine_ = nullptr;
};

// The light that lights the scene: the brightest participating directional one.
const Light* MainLight(const RenderRegistry* registry);

}  // namespace engine
