#pragma once
// Per-engine lists of the particle systems and trails taking part. Made on
// first use; it lives inside its engine's stage callbacks and goes with them.
// Particles advance in the animation stage; trails sample positions in the
// camera stage, after every late update has moved the objects.
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class Engine;
class ParticleSystem;
class TrailRenderer;
class LineRenderer;

struct EffectsSystem {
  std::vector<ParticleSystem*> particles;
  std::vector<TrailRenderer*> trails;
  std::vector<LineRenderer*> lines;
  std::uint64_t left = 0;  // members that left any list so far
  std::vector<ParticleSystem*> advancing;  // scratch of the particles' pass
  static std::shared_ptr<EffectsSystem> For(Engine& engine);
};

}  // namespace engine
