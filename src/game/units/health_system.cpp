#include "game/units/health_system.h"

#include "engine/audio/audio_source.h"
#include "engine/physics/physics.h"
#include "framework/time/wait_system.h"
#include "game/units/characteristics_ui_controller.h"
#include "game/units/unit.h"
#include "game/units/unit_physics_controller.h"

void HealthSystem::Describe(Template::Scripts::DI::Schema<HealthSystem>& s) {
  s.Field("isObstacle", &HealthSystem::isObstacle)
      .Field("hp", &HealthSystem::hp)
      .Field("soundsConfig", &HealthSystem::soundsConfig)
      .Field("audioSourceMelee", &HealthSystem::audioSourceMelee)
      .Field("audioSourceBullet", &HealthSystem::audioSourceBullet)
      .In(&HealthSystem::_signal)
      .In(&HealthSystem::_waitSystem);
}
