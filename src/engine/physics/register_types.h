#pragma once
namespace engine {
// Bodies and colliders as content names them (joints come with the fighters
// that use them). Idempotent.
void RegisterPhysicsTypes();
}  // namespace engine
