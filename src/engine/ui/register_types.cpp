#include "engine/ui/register_types.h"

#include "engine/assets/registry.h"
#include "engine/ui/canvas.h"

namespace engine {

void RegisterUiTypes() {
  using namespace assets;
  RegisterBuiltinValues();
  RegisterEnum<RenderMode>({{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
                            {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera},
                            {"WorldSpace", RenderMode::WorldSpace}});
  RegisterComponent<Canvas>();
}

}  // namespace engine
