// The utility library's components as content names them.
#include "app/content_types.h"

#include "engine/assets/registry.h"
#include "util/components.h"

namespace app {

// Each component type needs its own line here, since the type is passed as a template argument.
// The names are written in full because the using directive opens engine::assets alone.
void RegisterUtilTypes() {
  using namespace engine::assets;
  RegisterComponent<Template::Effects::Shaders::RoundMesh>();
  RegisterComponent<Template::Effects::Shaders::RoundMeshV2>();
  RegisterComponent<Template::Scripts::Utils::BasicCameraController>();
  RegisterComponent<Template::Scripts::Utils::FPSDisplay>();
  RegisterComponent<Project::Utils::CaptureScreenShot>();
}

}  // namespace app
