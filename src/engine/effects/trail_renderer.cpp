#include "engine/effects/trail_renderer.h"

#include <algorithm>

#include "engine/effects/effects_system.h"

namespace engine {

float TrailRenderer::WidthAt(float f) const {
  f = std::clamp(f, 0.0f, 1.0f);
  return startWidth + (endWidth - startWidth) * f;
}

Color TrailRenderer::ColorAt(float f) const {
  f = std::clamp(f, 0.0f, 1.0f);
  return startColor + (endColor - startColor) * f;
}

void TrailRenderer::Step(float now) {
  while (!points_.empty() && now - points_.front().time > time) points_.pop_front();
  if (!emitting) return;
  const Vector3 here = transform().position();
  // Measured from the last point taken, even once it has expired: an object
  // standing still leaves no trail.
  if (!hasLast_ || glm::distance(last_, here) >= minVertexDistance) {
    points_.push_back({here, now});
    last_ = here;
    hasLast_ = true;
  }
}

}  // namespace engine
