#include "engine/effects/effects_system.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/engine.h"
#include "engine/effects/particle_system.h"
#include "engine/effects/trail_renderer.h"

namespace engine {

namespace {
std::unordered_map<Engine*, std::weak_ptr<EffectsSystem>>& Systems() {
  static std::unordered_map<Engine*, std::weak_ptr<EffectsSystem>> map;
  return map;
}
}  // namespace

std::shared_ptr<EffectsSystem> EffectsSystem::For(Engine& engine) {
  auto& slot = Systems()[&engine];
  if (auto s = slot.lock()) return s;
  std::erase_if(Systems(), [](const auto& kv) { return kv.second.expired(); });
  auto system = std::make_shared<EffectsSystem>();
  Systems()[&engine] = system;
  std::weak_ptr<EffectsSystem> weak = system;
  engine.AddStage(Stage::Animation, [keep = system] {
    // A copy: a system may leave the list while the others advance.
    const auto list = keep->particles;
    const float dt = Time::deltaTime();
    for (ParticleSystem* p : list) {
      if (std::find(keep->particles.begin(), keep->particles.end(), p) != keep->particles.end()) p->Simulate(dt);
    }
  }, 50);  // after the tweens, before the animators
  engine.AddStage(Stage::Camera, [weak] {
    auto s = weak.lock();
    if (!s) return;
    const float now = Time::time();
    for (TrailRenderer* t : s->trails) t->Step(now);
  });
  return system;
}

}  // namespace engine
