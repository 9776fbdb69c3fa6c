#pragma once
namespace engine {
// Bodies, colliders and joints as content names them. Idempotent.
void RegisterPhysicsTypes();
}  // namespace engine
