#pragma once
namespace app {
// The utility library's components as content names them.
void RegisterUtilTypes();
}  // namespace app
