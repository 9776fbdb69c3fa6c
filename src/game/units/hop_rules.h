#pragma once
// The rules both movement controllers share: the ground probe, the tilt
// limit about z and the speed cap.
#include <vector>

#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "game/units/configs.h"

namespace hop_rules {

// The colliders under the fighter on the jump layers, queried afresh.
inline std::vector<engine::Collider*> Ground(const engine::Transform& t, const MoveControllerConfig* c) {
  if (!c) return {};
  return engine::Physics::OverlapSphere(t.position() + c->jumpOffsetGizmos, c->jumpRangeGizmos, c->layerToJump);
}

// Keeps the z tilt within [minRotation, maxRotation]; angles above 180 read as negative.
inline void LimitTilt(engine::Transform& t, const MoveControllerConfig& c) {
  engine::Vector3 e = t.eulerAngles();
  float z = e.z > 180 ? e.z - 360 : e.z;
  if (z < c.minRotation) z = c.minRotation;
  else if (z > c.maxRotation) z = c.maxRotation;
  else return;  // inside the limits: leave the pose untouched
  e.z = z;
  t.eulerAngles(e);
}

inline void CapSpeed(engine::Rigidbody& rb, float maxSpeed) {
  const engine::Vector3 v = rb.velocity();
  const float speed = glm::length(v);
  if (speed > maxSpeed && speed > 0) rb.velocity(v * (maxSpeed / speed));
}

}  // namespace hop_rules
