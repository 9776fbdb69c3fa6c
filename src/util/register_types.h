#pragma once
namespace Template::Scripts::Utils {
// The utility library's components as content names them. Idempotent.
void RegisterUtilTypes();
}  // namespace Template::Scripts::Utils
