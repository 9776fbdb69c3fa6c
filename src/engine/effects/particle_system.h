#pragma once
// A particle effect as simulation data: the particles' positions, sizes and
// colours, advanced on scaled time in the animation stage; a renderer draws
// them. Randomness comes from a per-play seed drawn from engine::Random, so a
// seeded run repeats exactly.
#include <cstdint>
#include <random>
#include <vector>

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/system_member.h"
#include "engine/effects/curves.h"
#include "engine/effects/effects_system.h"
#include "engine/render/material.h"

namespace engine {

struct EffectsSystem;

struct Burst {
  float time = 0;  // seconds into the cycle
  int count = 10;
  int cycles = 1;  // 0 repeats for the whole cycle
  float interval = 0.01f;
  template <class S>
  static void Describe(S& s) {
    s.Field("time", &Burst::time).Field("count", &Burst::count).Field("cycles", &Burst::cycles).Field("interval", &Burst::interval);
  }
};

struct Particle {
  Vector3 position;  // in the simulation space
  Vector3 velocity;
  float age = 0;
  float lifetime = 1;
  float startSize = 1;
  Color startColor{1, 1, 1, 1};
  float size = 1;
  Color color{1, 1, 1, 1};
};

enum class SimulationSpace { Local, World };
enum class EmitterShape { Sphere, Cone };
enum class StopBehavior { StopEmitting, StopEmittingAndClear };

class ParticleSystem : public SystemMember<ParticleSystem, EffectsSystem, &EffectsSystem::particles> {
 public:
  static std::shared_ptr<EffectsSystem> SystemFor(Engine& e) { return EffectsSystem::For(e); }
  // Main.
  float duration = 5;
  bool looping = true;
  bool playOnAwake = true;
  float startDelay = 0;
  float startLifetime = 5;
  float startSpeed = 5;
  float startSize = 1;
  Color startColor{1, 1, 1, 1};
  float gravityModifier = 0;
  SimulationSpace simulationSpace = SimulationSpace::Local;
  int maxParticles = 1000;
  // Emission.
  float rateOverTime = 10;
  std::vector<Burst> bursts;
  // Shape: particles leave the centre along the object's up axis, spread in
  // a cone of `shapeAngle` degrees, or in every direction for a sphere.
  EmitterShape shape = EmitterShape::Cone;
  float shapeAngle = 25;
  float shapeRadius = 0;
  // Over lifetime (multiplying the start values).
  Curve sizeOverLifetime;
  Gradient colorOverLifetime;
  // What the renderer draws each particle with (shared asset).
  std::shared_ptr<Material> material;
  // 0 draws a new seed from engine::Random at each Play.
  std::uint32_t randomSeed = 0;

  // With children: every particle system below this one too.
  void Play(bool withChildren = true);
  void Stop(bool withChildren = true, StopBehavior behavior = StopBehavior::StopEmitting);
  void Clear(bool withChildren = true);
  void Emit(int count);
  // Playing: started and not stopped, including a finished non-looping run
  // whose particles still live.
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return emitting_; }
  bool isStopped() const { return !playing_ && particles_.empty(); }
  bool IsAlive() const { return playing_ || !particles_.empty(); }
  float time() const { return time_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  // A particle's position in the world.
  Vector3 WorldPosition(const Particle& p) const;

  // One step of `dt` seconds (the animation stage calls it with the frame's
  // scaled time).
  void Simulate(float dt);

  static void Describe(Schema<ParticleSystem>& s) {
    s.Field("duration", &ParticleSystem::duration)
        .Field("looping", &ParticleSystem::looping)
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("startDelay", &ParticleSystem::startDelay)
        .Field("startLifetime", &ParticleSystem::startLifetime)
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("startSize", &ParticleSystem::startSize)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("gravityModifier", &ParticleSystem::gravityModifier)
        .Field("simulationSpace", &ParticleSystem::simulationSpace)
        .Field("maxParticles", &ParticleSystem::maxParticles)
        .Field("rateOverTime", &ParticleSystem::rateOverTime)
        .Field("bursts", &ParticleSystem::bursts)
        .Field("shape", &ParticleSystem::shape)
        .Field("shapeAngle", &ParticleSystem::shapeAngle)
        .Field("shapeRadius", &ParticleSystem::shapeRadius)
        .Field("sizeOverLifetime", &ParticleSystem::sizeOverLifetime)
        .Field("colorOverLifetime", &ParticleSystem::colorOverLifetime)
        .Field("material", &ParticleSystem::material)
        .Field("randomSeed", &ParticleSystem::randomSeed)
        .Method("Play", &ParticleSystem::PlayAll)
        .Method("Stop", &ParticleSystem::StopAll);
  }

 protected:
  void OnActivate() override;
  void OnDeactivate() override;
  void OnRemove() override { OnDeactivate(); }

 private:
  void PlayAll() { Play(); }
  void StopAll() { Stop(); }
  void PlaySelf();
  void StopSelf(StopBehavior behavior);
  void Spawn(int count);
  float Uniform() { return std::uniform_real_distribution<float>(0, 1)(rng_); }

  std::vector<Particle> particles_;
  bool playing_ = false;
  bool emitting_ = false;
  float time_ = 0;  // seconds into the current cycle, after the delay
  float delayLeft_ = 0;
  float emitCarry_ = 0;
  std::vector<int> burstFired_;
  std::mt19937 rng_;
};

}  // namespace engine
