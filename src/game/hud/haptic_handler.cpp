/*
 * Plays a light haptic impact when SettingsHandler::IsHaptic allows it.
 */
#include "game/hud/haptic_handler.h"

#include "engine/platform/haptics.h"
#include "game/hud/settings_handler.h"

void HapticHandler::SmallHaptic() {
  if (SettingsHandler::IsHaptic()) engine::Haptics::LightImpact();
}
