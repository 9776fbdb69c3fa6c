#include "engine/render/mesh_renderer.h"

#include <algorithm>
#include <map>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"

namespace engine {
namespace {

std::map<const Engine*, std::unique_ptr<RenderRegistry>>& Registries() {
  static std::map<const Engine*, std::unique_ptr<RenderRegistry>> registries;
  return registries;
}

template <class T>
void Erase(std::vector<T*>& list, T* item) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it != list.end()) list.erase(it);
}

}  // namespace

RenderRegistry& RenderRegistry::For(const Engine& engine) {
  auto& slot = Registries()[&engine];
  if (!slot) slot = std::make_unique<RenderRegistry>();
  return *slot;
}

const RenderRegistry* RenderRegistry::Find(const Engine& engine) { return FindMutable(&engine); }

RenderRegistry* RenderRegistry::FindMutable(const Engine* engine) {
  auto it = Registries().find(engine);
  return it == Registries().end() ? nullptr : it->second.get();
}

std::size_t RenderRegistry::liveCount() { return Registries().size(); }

void RenderRegistry::Drop(const Engine* engine) {
  auto it = Registries().find(engine);
  if (it != Registries().end() && it->second->renderers_.empty() && it->second->lights_.empty())
    Registries().erase(it);
}

void MeshRenderer::OnActivate() {
  if (engine_) return;
  engine_ = &Engine::Current();
  RenderRegistry::For(*engine_).renderers_.push_back(this);
}

void MeshRenderer::OnDeactivate() {
  if (!engine_) return;
  if (RenderRegistry* r = RenderRegistry::FindMutable(engine_)) {
    Erase(r->renderers_, this);
    RenderRegistry::Drop(engine_);
  }
  engine_ = nullptr;
}

void MeshRenderer::WorldBounds(glm::vec3& min, glm::vec3& max) const {
  const MeshData& mesh = PrimitiveMesh(primitive);
  const glm::mat4 m = transform().localToWorldMatrix();
  min = glm::vec3(1e30f);
  max = glm::vec3(-1e30f);
  for (int i = 0; i < 8; ++i) {
    const glm::vec3 corner((i & 1) ? mesh.boundsMax.x : mesh.boundsMin.x, (i & 2) ? mesh.boundsMax.y : mesh.boundsMin.y,
                           (i & 4) ? mesh.boundsMax.z : mesh.boundsMin.z);
    const glm::vec3 w = glm::vec3(m * glm::vec4(corner, 1));
    min = glm::min(min, w);
    max = glm::max(max, w);
  }
}

void Light::OnActivate() {
  if (engine_) return;
  engine_ = &Engine::Current();
  RenderRegistry::For(*engine_).lights_.push_back(this);
}

void Light::OnDeactivate() {
  if (!engine_) return;
  if (RenderRegistry* r = RenderRegistry::FindMutable(engine_)) {
    Erase(r->lights_, this);
    RenderRegistry::Drop(engine_);
  }
  engine_ = nullptr;
}

const Light* MainLight(const RenderRegistry* registry) {
  if (!registry) return nullptr;
  const Light* best = nullptr;
  for (const Light* l : registry->lights())
    if (l->type == LightType::Directional && (!best || l->intensity > best->intensity)) best = l;
  return best;
}

}  // namespace engine
