#pragma once
namespace engine {
// The interface folder's component types and enums as content names them.
// Idempotent.
void RegisterUiTypes();
}  // namespace engine
