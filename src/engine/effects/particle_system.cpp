/*
 * Spawns, ages and moves particles. Play resets the cycle clock, delay, burst counters and random
 * sequence; Simulate then moves the living particles and, while emitting, turns elapsed time into
 * new ones through Spawn, which holds the maxParticles limit. Two flags carry the state: emitting_
 * ends with Stop or the last cycle, while playing_ outlasts a finished run until its last particle
 * dies. Particles left after Stop still advance, as Simulate rests only when nothing plays and
 * nothing lives.
 */
#include "engine/effects/particle_system.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <glm/gtc/constants.hpp>

#include "engine/core/random.h"
#include "engine/effects/effects_system.h"

namespace engine {

namespace {
const Vector3 kGravity(0, -9.81f, 0);
}

void ParticleSystem::Play(bool withChildren) {
  if (!withChildren) return PlaySelf();
  for (ParticleSystem* p : GetComponentsInChildren<ParticleSystem>()) p->PlaySelf();
}

void ParticleSystem::Stop(bool withChildren, StopBehavior behavior) {
  if (!withChildren) return StopSelf(behavior);
  for (ParticleSystem* p : GetComponentsInChildren<ParticleSystem>(true)) p->StopSelf(behavior);
}

void ParticleSystem::Clear(bool withChildren) {
  if (!withChildren) {
    particles_.clear();
    return;
  }
  for (ParticleSystem* p : GetComponentsInChildren<ParticleSystem>(true)) p->particles_.clear();
}

void ParticleSystem::PlaySelf() {
  if (playing_ && emitting_) return;  // already running: a second Play changes nothing
  playing_ = emitting_ = true;
  time_ = 0;
  delayLeft_ = std::max(0.0f, startDelay);
  emitCarry_ = 0;
  burstFired_.assign(bursts.size(), 0);
  rng_.seed(randomSeed ? randomSeed : static_cast<std::uint32_t>(Random::Range(1, 0x7fffffff)));
}

void ParticleSystem::StopSelf(StopBehavior behavior) {
  playing_ = emitting_ = false;
  if (behavior == StopBehavior::StopEmittingAndClear) particles_.clear();
}

void ParticleSystem::Emit(int count) {
  if (count <= 0) return;
  // Seeds only an idle, empty system: with a fixed seed, reseeding on each call would repeat the
  // same particles. playing_ stays false, yet Simulate moves them.
  if (!playing_ && particles_.empty()) rng_.seed(randomSeed ? randomSeed : static_cast<std::uint32_t>(Random::Range(1, 0x7fffffff)));
  Spawn(count);
}

Vector3 ParticleSystem::WorldPosition(const Particle& p) const {
  return simulationSpace == SimulationSpace::Local ? transform().TransformPoint(p.position) : p.position;
}

void ParticleSystem::Spawn(int count) {
  const int room = std::max(0, maxParticles - static_cast<int>(particles_.size()));
  count = std::min(count, room);
  for (int i = 0; i < count; ++i) {
    Vector3 dir, offset(0);
    // The order of the Uniform calls is part of a seeded run; moving one changes the particles
    // that follow.
    const float phi = Uniform() * glm::two_pi<float>();
    if (shape == EmitterShape::Sphere) {
      const float z = Uniform() * 2 - 1;
      const float r = std::sqrt(std::max(0.0f, 1 - z * z));
      dir = Vector3(r * std::cos(phi), z, r * std::sin(phi));
      offset = dir * (shapeRadius * std::cbrt(Uniform()));
    } else {
      const float cosMax = std::cos(glm::radians(std::clamp(shapeAngle, 0.0f, 90.0f)));
      // Drawn evenly in the cosine, not the angle, so directions don't crowd the axis: 60 degrees
      // gives cosMax 0.5, and a draw of 0.5 gives cosT 0.75, about 41 degrees.
      const float cosT = 1 - Uniform() * (1 - cosMax);
      const float sinT = std::sqrt(std::max(0.0f, 1 - cosT * cosT));
      dir = Vector3(sinT * std::cos(phi), cosT, sinT * std::sin(phi));
      const float rr = shapeRadius * std::sqrt(Uniform());
      const float a = Uniform() * glm::two_pi<float>();
      offset = Vector3(rr * std::cos(a), 0, rr * std::sin(a));
    }
    Particle p;
    p.lifetime = std::max(1e-4f, startLifetime);
    p.startSize = startSize;
    p.startColor = startColor;
    p.size = startSize * sizeOverLifetime.Evaluate(0);
    p.color = startColor * colorOverLifetime.Evaluate(0);
    if (simulationSpace == SimulationSpace::Local) {
      p.position = offset;
      p.velocity = dir * startSpeed;
    } else {
      // Placed once at birth, so the object can move on without dragging them; TransformDirection
      // only rotates, so the object's scale leaves the speed alone.
      p.position = transform().TransformPoint(offset);
      p.velocity = transform().TransformDirection(dir) * startSpeed;
    }
    particles_.push_back(p);
  }
}

void ParticleSystem::Simulate(float dt) {
  if (dt < 0 || std::isnan(dt)) return;
  if (!playing_ && particles_.empty()) return;
  Vector3 g = kGravity * gravityModifier;
  // Local velocities are in the object's axes, so world-down has to be turned into them.
  if (simulationSpace == SimulationSpace::Local) g = transform().InverseTransformDirection(g);
  std::erase_if(particles_, [&](Particle& p) {
    p.age += dt;
    if (p.age >= p.lifetime) return true;
    p.velocity += g * dt;
    p.position += p.velocity * dt;
    const float t = p.age / p.lifetime;
    p.size = p.startSize * sizeOverLifetime.Evaluate(t);
    p.color = p.startColor * colorOverLifetime.Evaluate(t);
    return false;
  });
  if (emitting_) {
    float step = dt;
    if (delayLeft_ > 0) {
      delayLeft_ -= step;
      // A 0.3 s delay and a 0.5 s step leave 0.2 s to emit in.
      step = delayLeft_ < 0 ? -delayLeft_ : 0;
      if (delayLeft_ < 0) delayLeft_ = 0;
    }
    if (delayLeft_ <= 0) {
      const float cycle = std::max(1e-3f, duration);
      float remaining = step;
      // A long step may cross the end of a cycle; each cycle's share emits.
      do {
        const float t0 = time_;
        // At 4.9 of a 5 s looping cycle, a 0.3 s step gives 0.1 here, then 0.2 from the start of
        // the next cycle.
        const float t1 = std::min(cycle, t0 + remaining);
        remaining -= t1 - t0;
        emitCarry_ += std::max(0.0f, rateOverTime) * (t1 - t0);
        // Fractions carry over: rate 10 with steps of 0.16 s gives 1.6, so 1 now and 0.6 kept,
        // then 2.2, so 2.
        const int n = static_cast<int>(emitCarry_);
        emitCarry_ -= static_cast<float>(n);
        Spawn(n);
        for (std::size_t i = 0; i < bursts.size(); ++i) {
          const Burst& b = bursts[i];
          const int cycles = b.cycles > 0 ? b.cycles : std::numeric_limits<int>::max();
          // Above zero, so that a burst with no cycle limit reaches the cycle's end and the loop
          // stops.
          const float interval = std::max(1e-4f, b.interval);
          while (burstFired_[i] < cycles) {
            const float at = b.time + static_cast<float>(burstFired_[i]) * interval;
            if (at >= cycle || at >= t1) break;
            Spawn(b.count);
            ++burstFired_[i];
          }
        }
        time_ = t1;
        if (time_ >= cycle) {
          if (!looping) {
            emitting_ = false;
            break;
          }
          time_ = 0;
          std::fill(burstFired_.begin(), burstFired_.end(), 0);
        }
      } while (remaining > 1e-6f);
    }
  }
  if (!emitting_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::OnActivate() {
  Join();
  if (playOnAwake) PlaySelf();
}

void ParticleSystem::OnDeactivate() {
  // Clears before leaving, since the animation stage no longer advances it once it is off the
  // list.
  StopSelf(StopBehavior::StopEmittingAndClear);
  Leave();
}

}  // namespace engine
