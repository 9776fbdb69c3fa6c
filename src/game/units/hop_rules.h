#pragma once
// The rules both movement controllers share: the ground probe, the tilt
// limit about z and the speed cap.
#include <algorithm>
#include <cmath>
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

// The z angle of `q` to the bit as engine::QuaternionToEuler gives it, without
// the other two: the tilt check reads z alone, every frame, for every fighter.
inline float EulerZ(const engine::Quaternion& q) {
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));  // column-major: m[col][row]
  const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
  const float z = std::abs(sx) < 0.99999f ? std::atan2(m[0][1], m[1][1]) : 0.0f;
  float d = std::fmod(glm::degrees(z), 360.0f);
  if (d < 0) d += 360.0f;
  if (d >= 360.0f - 1e-4f) d = 0;
  return d;
}

// Keeps the z tilt within [minRotation, maxRotation]; angles above 180 read as negative.
inline void LimitTilt(engine::Transform& t, const MoveControllerConfig& c) {
  const float ez = EulerZ(t.rotation());
  float z = ez > 180 ? ez - 360 : ez;
  if (z < c.minRotation) z = c.minRotation;
  else if (z > c.maxRotation) z = c.maxRotation;
  else return;  // inside the limits: leave the pose untouched
  engine::Vector3 e = t.eulerAngles();
  e.z = z;
  t.eulerAngles(e);
}

inline void CapSpeed(engine::Rigidbody& rb, float maxSpeed) {
  const engine::Vector3 v = rb.velocity();
  const float speed = glm::length(v);
  if (speed > maxSpeed && speed > 0) rb.velocity(v * (maxSpeed / speed));
}

}  // namespace hop_rules
