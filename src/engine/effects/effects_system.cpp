/*
 * Keeps one set of effect lists per engine and hooks two callbacks into its frame. The animation
 * callback simulates the particle systems with the frame's delta time, and the camera callback
 * then steps the trails with the current time.
 */
#include "engine/effects/effects_system.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/engine.h"
#include "engine/effects/particle_system.h"
#include "engine/effects/trail_renderer.h"

namespace engine {

std::shared_ptr<EffectsSystem> EffectsSystem::For(Engine& engine) {
  return engine.ctx<EffectsSystem>([&engine] {
    auto system = std::make_shared<EffectsSystem>();
    EffectsSystem* keep = system.get();
    engine.AddStage(Stage::Animation, [keep] {
      // A copy: a system may leave the list while the others advance, and
      // one that left is not advanced.
      std::vector<ParticleSystem*> list;
      // Borrows the scratch vector so its capacity is reused from frame to frame; it is handed
      // back after the loop.
      list.swap(keep->advancing);
      list.assign(keep->particles.begin(), keep->particles.end());
      const std::uint64_t left = keep->left;
      const float dt = Time::deltaTime();
      for (ParticleSystem* p : list) {
        // While the departure count is unchanged nobody has left, so the linear search is skipped.
        if (keep->left == left ||
            std::find(keep->particles.begin(), keep->particles.end(), p) != keep->particles.end())
          p->Simulate(dt);
      }
      keep->advancing.swap(list);
    }, StageOrder::kParticles);
    engine.AddStage(Stage::Camera, [s = keep] {
      const float now = Time::time();
      for (TrailRenderer* t : s->trails) t->Step(now);
    }, StageOrder::kTrails);
    return system;
  });
}

}  // namespace engine
