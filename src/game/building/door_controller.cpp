#include "game/building/door_controller.h"

#include "engine/audio/audio_source.h"
#include "engine/effects/particle_system.h"
#include "engine/physics/physics.h"
#include "game/levels/game_state_controller.h"
#include "game/units/attack_controller.h"
#include "game/units/move_controller_player_unit.h"
#include "game/units/unit_physics_controller.h"

void DoorController::Describe(Template::Scripts::DI::Schema<DoorController>& s) {
  s.Field("waitToOpen", &DoorController::waitToOpen)
      .Field("kickPower", &DoorController::kickPower)
      .Field("doorOpenParticle", &DoorController::doorOpenParticle)
      .Field("soundsConfig", &DoorController::soundsConfig)
      .In(&DoorController::_signal)
      .Find(&DoorController::_gameStateController)
      .Find(&DoorController::_attackController)
      .Get(&DoorController::_rb)
      .Get(&DoorController::_boxCollider)
      .Get(&DoorController::_audioSource)
      .Sub(&DoorController::OnStartGame)
      .Sub(&DoorController::OnOpenWindow);
}
