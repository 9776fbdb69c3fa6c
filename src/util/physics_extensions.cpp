#include "util/physics_extensions.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

namespace Template::Extensions {

using engine::Quaternion;
using engine::Vector3;

void RigidbodyExtensionMethods::ChangeDirection(engine::Rigidbody& body, const Vector3& direction) {
  body.velocity(direction * body.speed());
}

void RigidbodyExtensionMethods::Jump(engine::Rigidbody& body, float force) {
  body.AddForce(body.transform().up() * force, engine::ForceMode::VelocityChange);
}

void RigidbodyExtensionMethods::Rotate(engine::Rigidbody& body, const Vector3& eulerDegrees, Space space) {
  const Quaternion current = body.rotation();
  const Vector3 angles = space == Space::Self ? current * eulerDegrees : eulerDegrees;
  body.MoveRotation(current * engine::EulerToQuaternion(angles));
}

void RigidbodyExtensionMethods::Rotate(engine::Rigidbody& body, const Vector3& axis, float angleDegrees,
                                       Space space) {
  if (glm::length(axis) <= 0) return;  // no axis: no turn
  const Quaternion current = body.rotation();
  const Vector3 a = glm::normalize(space == Space::Self ? current * axis : axis);
  body.MoveRotation(current * glm::angleAxis(glm::radians(angleDegrees), a));
}

namespace {

bool Grounded(const engine::Collider& c, const Vector3& localFoot, float radius, float slopeLimit) {
  const engine::Transform& t = c.transform();
  const glm::mat4 m = t.localToWorldMatrix();
  const Vector3 foot = Vector3(m * glm::vec4(localFoot, 1));
  const float r = glm::length(Vector3(m * glm::vec4(radius, 0, 0, 0)));
  const Vector3 up = t.up();

  // The ray is meant to start 0.01 above the foot, but the physics world
  // misses a face that close to a ray's origin (a resting collider would
  // never be grounded), so it starts higher and the distance is measured
  // from the meant origin. Hits above that origin, like the collider itself
  // and the other colliders of its body, are not ground.
  constexpr float kLift = 0.25f;
  const engine::Rigidbody* own = c.attachedRigidbody();
  const engine::RaycastHit* ground = nullptr;
  const auto hits = engine::Physics::RaycastAll(foot + up * (0.01f + kLift), -up, 5 * r + kLift);
  for (const auto& h : hits) {
    if (h.collider == &c || (own && h.rigidbody == own) || h.distance < kLift) continue;
    ground = &h;
    break;
  }
  if (!ground) return false;

  float angle = 0;
  const float lengths = glm::length(ground->normal) * glm::length(up);
  if (lengths >= 1e-15f) {
    const float cosine = std::clamp(glm::dot(ground->normal, up) / lengths, -1.0f, 1.0f);
    angle = glm::degrees(std::acos(cosine));
  }
  if (!(angle < slopeLimit)) return false;
  return ground->distance - kLift < r / std::cos(glm::radians(angle)) - r + 0.02f;
}

}  // namespace

bool ColliderExtensionMethods::IsGrounded(const engine::CapsuleCollider& c, float slopeLimit) {
  const float height = std::max(c.height(), 2 * c.radius());
  return Grounded(c, c.center() - Vector3(0, height / 2, 0), c.radius(), slopeLimit);
}

bool ColliderExtensionMethods::IsGrounded(const engine::SphereCollider& c, float slopeLimit) {
  return Grounded(c, c.center() - Vector3(0, c.radius(), 0), c.radius(), slopeLimit);
}

}  // namespace Template::Extensions
