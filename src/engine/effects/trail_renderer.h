#pragma once
// A trail behind a moving object as simulation data: the points it passed in
// the last `time` seconds with their widths; a renderer draws the strip.
// Points are taken after the frame's late updates, so they follow animated
// and script-moved objects alike.
#include <deque>

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/system_member.h"
#include "engine/effects/curves.h"
#include "engine/effects/effects_system.h"
#include "engine/render/material.h"

namespace engine {

struct EffectsSystem;

struct TrailPoint {
  Vector3 position;
  float time;  // scaled time when it was passed
};

class TrailRenderer : public SystemMember<TrailRenderer, EffectsSystem, &EffectsSystem::trails> {
 public:
  static std::shared_ptr<EffectsSystem> SystemFor(Engine& e) { return EffectsSystem::For(e); }
  float time = 0.5f;  // seconds a point stays
  float startWidth = 0.1f;
  float endWidth = 0;
  float minVertexDistance = 0.05f;
  bool emitting = true;
  Color startColor{1, 1, 1, 1};
  Color endColor{1, 1, 1, 0};
  std::shared_ptr<Material> material;

  // Oldest first.
  const std::deque<TrailPoint>& points() const { return points_; }
  int positionCount() const { return static_cast<int>(points_.size()); }
  void Clear() {
    points_.clear();
    hasLast_ = false;
  }
  // Width and colour of a point by its age (0 at the head, 1 at `time`).
  float WidthAt(float ageFraction) const;
  Color ColorAt(float ageFraction) const;
  // Drops expired points and adds the object's current position.
  void Step(float now);

  static void Describe(Schema<TrailRenderer>& s) {
    s.Field("time", &TrailRenderer::time)
        .Field("startWidth", &TrailRenderer::startWidth)
        .Field("endWidth", &TrailRenderer::endWidth)
        .Field("minVertexDistance", &TrailRenderer::minVertexDistance)
        .Field("emitting", &TrailRenderer::emitting)
        .Field("startColor", &TrailRenderer::startColor)
        .Field("endColor", &TrailRenderer::endColor)
        .Field("material", &TrailRenderer::material);
  }

 private:
  std::deque<TrailPoint> points_;
  Vector3 last_{0, 0, 0};
  bool hasLast_ = false;
};

}  // namespace engine
