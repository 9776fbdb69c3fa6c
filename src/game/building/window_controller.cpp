#include "game/building/window_controller.h"

#include "engine/audio/audio_source.h"
#include "engine/effects/particle_system.h"
#include "engine/physics/physics.h"
#include "game/levels/game_state_controller.h"
#include "game/units/attack_controller.h"
#include "game/units/health_system.h"
#include "game/units/move_controller_player_unit.h"

void WindowController::Describe(Template::Scripts::DI::Schema<WindowController>& s) {
  s.Field("windowDestroyParticles", &WindowController::windowDestroyParticles)
      .Field("windowId", &WindowController::windowId)
      .Field("sectorId", &WindowController::sectorId)
      .Field("soundsConfig", &WindowController::soundsConfig)
      .In(&WindowController::_signal)
      .Find(&WindowController::_attackController)
      .Find(&WindowController::_gameStateController)
      .Get(&WindowController::_boxCollider)
      .GetChild(&WindowController::_health)
      .Get(&WindowController::_audioSource)
      .Sub(&WindowController::IfDoorWasOpened)
      .Sub(&WindowController::IfWindowWasOpened)
      .Sub(&WindowController::DecreaseWindowFromEnemy);
}
