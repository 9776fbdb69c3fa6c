#pragma once
// Close combat: one victim per swing.
#include "engine/core/ref.h"
#include "game/units/combat_system.h"

namespace engine {
class ParticleSystem;
}

class MeleeCombat : public CombatSystem {
 public:
  engine::Ref<engine::ParticleSystem> damageParticle;

  void Attack() override;
  void PlayerToEnemy();
  void AttackEnemyToPlayer();

  static void Describe(Template::Scripts::DI::Schema<MeleeCombat>& s);

 protected:
  void OnStartGame(const ::OnStartGame& signal);
  int _maxAttackCollider = 0;  // hits within one swing
};
