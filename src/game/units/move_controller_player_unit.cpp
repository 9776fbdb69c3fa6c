#include "game/units/move_controller_player_unit.h"

#include "engine/audio/audio_source.h"
#include "engine/physics/physics.h"
#include "framework/time/wait_system.h"
#include "game/units/interact_zone_controller.h"
#include "game/units/unit.h"

std::vector<engine::Collider*> MoveControllerPlayerUnit::JumpCollider() const { return {}; }
engine::Vector3 MoveControllerPlayerUnit::MoveVector() const {
  return moveControllerConfig ? moveControllerConfig->PlayerMove() : engine::Vector3{};
}
engine::Routine MoveControllerPlayerUnit::MoveRoutine() { co_return; }

void MoveControllerPlayerUnit::Describe(Template::Scripts::DI::Schema<MoveControllerPlayerUnit>& s) {
  s.Field("moveControllerConfig", &MoveControllerPlayerUnit::moveControllerConfig)
      .Field("soundsConfig", &MoveControllerPlayerUnit::soundsConfig)
      .Field("audioSource", &MoveControllerPlayerUnit::audioSource)
      .In(&MoveControllerPlayerUnit::_waitSystem)
      .GetChild(&MoveControllerPlayerUnit::_rb)
      .Sub(&MoveControllerPlayerUnit::StartFight);
}
