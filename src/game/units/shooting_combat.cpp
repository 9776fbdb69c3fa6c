/*
 * Fires a bullet towards the opposing side when a collider with that side's tag is in the attack
 * zone. Attack picks the side, and both sides end in Shoot, which clones the bullet, places it,
 * plays the effects and hands over damage and direction.
 */
#include "game/units/shooting_combat.h"

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/effects/particle_system.h"
#include "engine/physics/physics.h"
#include "game/units/bullet.h"
#include "game/units/interact_zone_controller.h"
#include "game/units/sound_clips.h"
#include "game/units/unit.h"

void ShootingCombat::OnSyncStart() {
  if (audioSource && soundsConfig)
    SetUpSource(*audioSource, soundsConfig->shooterAttack, soundsConfig->shooterAttackVolume);
}

void ShootingCombat::OnStartGame(const ::OnStartGame&) { ApplyAnimationSpeed(); }

void ShootingCombat::Attack() {
  if (IsPlayerUnit)
    AttackPlayerToEnemy();
  else if (IsEnemyUnit)
    AttackEnemyToPlayer();
}

void ShootingCombat::AttackPlayerToEnemy() { Shoot("EnemyUnit", true); }
void ShootingCombat::AttackEnemyToPlayer() { Shoot("PlayerUnit", false); }

void ShootingCombat::Shoot(const char* targetTag, bool moveRight) {
  if (!InteractZoneController || !Unit || !bullet) return;
  // The zone only answers whether a target is present. The collider found is not passed on, so the
  // shot follows the side's direction and is not aimed at it.
  bool target = false;
  for (engine::Collider* c : InteractZoneController->AttackColliders())
    if (c->CompareTag(targetTag)) {
      target = true;
      break;
    }
  if (!target) return;
  // Without a spawn point the bullet starts at the shooter's own position.
  const engine::Vector3 at = bulletSpawnPosition ? bulletSpawnPosition->position() : transform().position();
  Bullet* shot = engine::Instantiate(bullet.get());
  if (!shot) return;
  shot->transform().position(at);
  // The clone gets this fixed rotation whatever the template or the shooter has.
  shot->transform().rotation(engine::Quaternion(1, 0, 0, 0));
  if (audioSource) audioSource->Play();
  if (shotParticle) shotParticle->Play();
  // The damage is fixed now: a later merge or death does not change the shot.
  shot->MoveBullet(Unit->damage, moveRight);
}

void ShootingCombat::Describe(Template::Scripts::DI::Schema<ShootingCombat>& s) {
  s.Field("bulletSpawnPosition", &ShootingCombat::bulletSpawnPosition)
      .Field("bullet", &ShootingCombat::bullet)
      .Field("shotParticle", &ShootingCombat::shotParticle)
      .Field("soundsConfig", &ShootingCombat::soundsConfig)
      .Field("audioSource", &ShootingCombat::audioSource)
      .Sub<&ShootingCombat::OnStartGame>()
      .Base<CombatSystem>();
}
