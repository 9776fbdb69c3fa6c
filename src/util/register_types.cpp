/*
 * Hands five component types to the engine's asset registry through one function, so the caller
 * needs none of their headers to make them loadable.
 */
#include "util/register_types.h"

#include "engine/assets/registry.h"
#include "util/components.h"

namespace Template::Scripts::Utils {

void RegisterUtilTypes() {
  using engine::assets::RegisterComponent;
  RegisterComponent<Template::Effects::Shaders::RoundMesh>();
  RegisterComponent<Template::Effects::Shaders::RoundMeshV2>();
  RegisterComponent<BasicCameraController>();
  RegisterComponent<FPSDisplay>();
  RegisterComponent<Project::Utils::CaptureScreenShot>();
}

}  // namespace Template::Scripts::Utils
