#pragma once
// A line through given points as simulation data (a ribbon a renderer draws
// turned towards the camera): in world space or in the object's own, with
// width and colour blended from the first point to the last.
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/system_member.h"
#include "engine/effects/curves.h"
#include "engine/effects/effects_system.h"
#include "engine/render/material.h"

namespace engine {

struct EffectsSystem;

class LineRenderer : public SystemMember<LineRenderer, EffectsSystem, &EffectsSystem::lines> {
 public:
  static std::shared_ptr<EffectsSystem> SystemFor(Engine& e) { return EffectsSystem::For(e); }
  std::vector<Vector3> positions;
  bool useWorldSpace = true;
  float startWidth = 0.1f;
  float endWidth = 0.1f;
  Color startColor{1, 1, 1, 1};
  Color endColor{1, 1, 1, 1};
  std::shared_ptr<Material> material;

  int positionCount() const { return static_cast<int>(positions.size()); }
  void positionCount(int n) { positions.resize(n < 0 ? 0 : static_cast<std::size_t>(n), Vector3(0)); }
  // Out-of-range indices are ignored (set) or read as the origin (get).
  void SetPosition(int index, const Vector3& p);
  Vector3 GetPosition(int index) const;
  void SetPositions(std::vector<Vector3> points) { positions = std::move(points); }
  // A point in the world, after the object's transform when not in world space.
  Vector3 WorldPosition(int index) const;
  // Width and colour at a fraction 0..1 along the line.
  float WidthAt(float t) const { return startWidth + (endWidth - startWidth) * t; }
  Color ColorAt(float t) const { return startColor + (endColor - startColor) * t; }

  static void Describe(Schema<LineRenderer>& s) {
    s.Field("positions", &LineRenderer::positions)
        .Field("useWorldSpace", &LineRenderer::useWorldSpace)
        .Field("startWidth", &LineRenderer::startWidth)
        .Field("endWidth", &LineRenderer::endWidth)
        .Field("startColor", &LineRenderer::startColor)
        .Field("endColor", &LineRenderer::endColor)
        .Field("material", &LineRenderer::material);
  }
};

}  // namespace engine
