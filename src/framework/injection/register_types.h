#pragma once
namespace Template::Scripts::DI {
// The injection folder's components as content names them. Idempotent.
void RegisterInjectionTypes();
}  // namespace Template::Scripts::DI
