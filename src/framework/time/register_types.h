#pragma once
namespace Template::Scripts {
// The time folder's components as content names them. Idempotent.
void RegisterTimeTypes();
}  // namespace Template::Scripts
