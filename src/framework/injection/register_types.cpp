/*
 * Registers the injection root and the camera components with the engine's asset registry, one
 * call per class, so content can name them.
 */
#include "framework/injection/register_types.h"

#include "engine/assets/registry.h"
#include "framework/injection/camera_handler.h"
#include "framework/injection/mono_di.h"

namespace Template::Scripts::DI {

void RegisterInjectionTypes() {
  using engine::assets::RegisterComponent;
  RegisterComponent<MonoDI>();
  RegisterComponent<CameraHandler>();
  RegisterComponent<InjectCameraInCanvas>();
}

}  // namespace Template::Scripts::DI
