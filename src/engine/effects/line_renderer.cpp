/*
 * Gives bounds-checked access to a line's points and turns them into world positions.
 */
#include "engine/effects/line_renderer.h"

#include "engine/core/transform.h"
#include "engine/effects/effects_system.h"

namespace engine {

void LineRenderer::SetPosition(int index, const Vector3& p) {
  if (index >= 0 && index < positionCount()) positions[static_cast<std::size_t>(index)] = p;
}

Vector3 LineRenderer::GetPosition(int index) const {
  if (index < 0 || index >= positionCount()) return Vector3(0);
  return positions[static_cast<std::size_t>(index)];
}

Vector3 LineRenderer::WorldPosition(int index) const {
  const Vector3 p = GetPosition(index);
  // An out-of-range index in local space gives the object's own position, since the origin is
  // transformed too.
  return useWorldSpace ? p : transform().TransformPoint(p);
}

}  // namespace engine
