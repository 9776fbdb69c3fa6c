#include "engine/camera/register_types.h"

#include "engine/assets/registry.h"
#include "engine/camera/camera.h"

namespace engine {

void RegisterCameraTypes() { assets::RegisterComponent<Camera>(); }

}  // namespace engine
