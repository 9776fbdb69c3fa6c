#pragma once
// What the effects pass draws, as plain data: camera-facing soft round sprites
// (particles) and ribbons turned towards the camera (trails), each batch with
// its material's colour, opacity and blend mode.
//
// The effects layer builds on this one, so the pass never names its types:
// it draws what a source function hands it each frame, and AppendParticles /
// AppendTrail turn anything shaped like a particle system or a trail (the
// effects layer's types) into that, in whichever layer links both.
#include <algorithm>
#include <functional>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"

namespace engine {

struct EffectBillboard {
  Vector3 position;
  float size;  // diameter in world units
  glm::vec4 color;
};

struct EffectRibbonPoint {
  Vector3 position;
  float width;
  glm::vec4 color;
};

struct EffectBatch {
  const Material* material = nullptr;  // must outlive the frame's draw
  std::vector<EffectBillboard> billboards;
  std::vector<EffectRibbonPoint> ribbon;  // along the trail, oldest first
};

using EffectsSource = std::function<void(const FrameContext&, std::vector<EffectBatch>&)>;

// The live particles of a particle system, in the world.
template <class ParticleSystemT>
void AppendParticles(const ParticleSystemT& system, std::vector<EffectBatch>& out) {
  if (system.particles().empty()) return;
  EffectBatch b;
  b.material = system.material.get();
  b.billboards.reserve(system.particles().size());
  for (const auto& p : system.particles()) b.billboards.push_back({system.WorldPosition(p), p.size, p.color});
  out.push_back(std::move(b));
}

// A line through its points, in the world.
template <class LineT>
void AppendLine(const LineT& line, std::vector<EffectBatch>& out) {
  const int n = line.positionCount();
  if (n < 2) return;
  EffectBatch b;
  b.material = line.material.get();
  b.ribbon.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(n - 1);
    b.ribbon.push_back({line.WorldPosition(i), line.WidthAt(t), line.ColorAt(t)});
  }
  out.push_back(std::move(b));
}

// The points of a trail at scaled time `now`, ending at the object itself.
template <class TrailT>
void AppendTrail(const TrailT& trail, float now, std::vector<EffectBatch>& out) {
  const auto& points = trail.points();
  if (points.empty()) return;
  EffectBatch b;
  b.material = trail.material.get();
  auto add = [&](const Vector3& at, float age) {
    const float f = trail.time > 0 ? std::clamp(age / trail.time, 0.0f, 1.0f) : 0.0f;
    b.ribbon.push_back({at, trail.WidthAt(f), trail.ColorAt(f)});
  };
  for (const auto& p : points) add(p.position, now - p.time);
  const Vector3 head = trail.transform().position();
  if (glm::length(head - points.back().position) > 1e-4f) add(head, 0);
  if (b.ribbon.size() >= 2) out.push_back(std::move(b));
}

}  // namespace engine
