#pragma once
// Helpers on rigid bodies and the ground test for capsule and sphere colliders.
#include "engine/physics/physics.h"

namespace Template::Extensions {

// Which frame a rotation's angles or axis are given in.
enum class Space { World, Self };

struct RigidbodyExtensionMethods {
  // Keeps the speed, turns the velocity to direction.
  static void ChangeDirection(engine::Rigidbody& body, const engine::Vector3& direction);
  // An instantaneous velocity change along the body's up axis.
  static void Jump(engine::Rigidbody& body, float force);
  // Replace the constraints (not added to them).
  static void FreezePosition(engine::Rigidbody& body) { body.constraints(engine::kFreezePosition); }
  static void FreezeRotation(engine::Rigidbody& body) { body.constraints(engine::kFreezeRotation); }
  static void FreezeAll(engine::Rigidbody& body) { body.constraints(engine::kFreezeAll); }
  // Moves the body to its rotation times the given one. In Space::Self the
  // angles (or the axis) are first turned by the body's rotation.
  static void Rotate(engine::Rigidbody& body, const engine::Vector3& eulerDegrees, Space space = Space::Self);
  static void Rotate(engine::Rigidbody& body, const engine::Vector3& axis, float angleDegrees,
                     Space space = Space::Self);
};

struct ColliderExtensionMethods {
  // Whether the collider stands on something less steep than slopeLimit
  // (degrees), within a small margin below its foot. The collider itself and
  // the other colliders of its body never count as ground.
  static bool IsGrounded(const engine::CapsuleCollider& c, float slopeLimit);
  static bool IsGrounded(const engine::SphereCollider& c, float slopeLimit);
};

}  // namespace Template::Extensions
