#pragma once
namespace engine {
// The camera folder's component types as content names them. Idempotent.
void RegisterCameraTypes();
}  // namespace engine
