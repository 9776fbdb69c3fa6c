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
  return useWorldSpace ? p : transform().TransformPoint(p);
}

void LineRenderer::OnActivate() {
  auto system = EffectsSystem::For(Engine::Current());
  if (system_.lock() != system) {
    if (auto old = system_.lock()) std::erase(old->lines, this);
    system->lines.push_back(this);
    system_ = system;
  }
}

void LineRenderer::OnDeactivate() {
  if (auto s = system_.lock()) std::erase(s->lines, this);
  system_.reset();
}

}  // namespace engine
