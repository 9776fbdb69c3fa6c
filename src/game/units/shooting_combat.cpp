#include "game/units/shooting_combat.h"

#include "engine/audio/audio_source.h"
#include "engine/effects/particle_system.h"
#include "game/units/bullet.h"

void ShootingCombat::Describe(Template::Scripts::DI::Schema<ShootingCombat>& s) {
  s.Field("bulletSpawnPosition", &ShootingCombat::bulletSpawnPosition)
      .Field("bullet", &ShootingCombat::bullet)
      .Field("shotParticle", &ShootingCombat::shotParticle)
      .Field("soundsConfig", &ShootingCombat::soundsConfig)
      .Field("audioSource", &ShootingCombat::audioSource)
      .Sub(&ShootingCombat::OnStartGame)
      .Base<CombatSystem>();
}
