#pragma once
// Ranged combat: a bullet per shot from the muzzle.
#include <memory>

#include "engine/core/ref.h"
#include "game/board/configs.h"
#include "game/units/combat_system.h"

namespace engine {
class AudioSource;
class ParticleSystem;
class Transform;
}  // namespace engine
class Bullet;

class ShootingCombat : public CombatSystem {
 public:
  engine::Ref<engine::Transform> bulletSpawnPosition;
  engine::Ref<Bullet> bullet;  // tagged "PlayerBullet" or "EnemyBullet"
  engine::Ref<engine::ParticleSystem> shotParticle;
  std::shared_ptr<const SoundsConfig> soundsConfig;
  engine::Ref<engine::AudioSource> audioSource;

  void OnSyncStart() override;
  void Attack() override;
  void AttackPlayerToEnemy();
  void AttackEnemyToPlayer();

  static void Describe(Template::Scripts::DI::Schema<ShootingCombat>& s);

 protected:
  void OnStartGame(const ::OnStartGame& signal);
  // One bullet at the muzzle, aimed along the side's x, when a target is in the zone.
  void Shoot(const char* targetTag, bool moveRight);
};
