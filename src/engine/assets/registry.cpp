#include "engine/assets/registry.h"

#include "engine/camera/camera.h"
#include "engine/ui/canvas.h"

namespace engine::assets {

void RegisterEngineTypes() {
  RegisterBuiltinValues();
  RegisterEnum<RenderMode>({{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
                            {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera},
                            {"WorldSpace", RenderMode::WorldSpace}});
  RegisterComponent<Camera>();
  RegisterComponent<Canvas>();
}

}  // namespace engine::assets
