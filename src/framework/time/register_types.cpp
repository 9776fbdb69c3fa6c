/*
 * Registers WaitSystem with the asset registry, so that content can name it.
 */
#include "framework/time/register_types.h"

#include "engine/assets/registry.h"
#include "framework/time/wait_system.h"

namespace Template::Scripts {

void RegisterTimeTypes() { engine::assets::RegisterComponent<WaitSystem>(); }

}  // namespace Template::Scripts
