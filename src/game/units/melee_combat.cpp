/*
 * Lands a melee strike on the first collider in the attack zone that has the opposing side's tag
 * and a health component. Attack picks the method by side, that method counts its hit in
 * _maxAttackCollider to end the loop, and Attack clears the count afterwards.
 */
#include "game/units/melee_combat.h"

#include "engine/core/game_object.h"
#include "engine/effects/particle_system.h"
#include "engine/physics/physics.h"
#include "game/levels/game_state_controller.h"
#include "game/units/health_system.h"
#include "game/units/interact_zone_controller.h"
#include "game/units/unit.h"

void MeleeCombat::OnStartGame(const ::OnStartGame&) { ApplyAnimationSpeed(); }

void MeleeCombat::Attack() {
  if (IsPlayerUnit)
    PlayerToEnemy();
  else if (IsEnemyUnit)
    AttackEnemyToPlayer();
  // Cleared after the strike: a side method called without Attack leaves the count at 1 after a
  // hit, and the next call would strike nobody.
  _maxAttackCollider = 0;
}

void MeleeCombat::PlayerToEnemy() {
  if (!InteractZoneController || !Unit) return;
  for (engine::Collider* c : InteractZoneController->AttackColliders()) {
    if (_maxAttackCollider > 0) break;  // one victim per strike
    if (!c->CompareTag("EnemyUnit")) continue;
    // A tagged collider without health does not use up the strike; the search moves on.
    HealthSystem* victim = HealthOf(*c);
    if (!victim) continue;
    ++_maxAttackCollider;
    victim->DecreaseHP(Unit->damage, false);
    if (damageParticle) damageParticle->Play();
    // The loss counter may lag behind the fighters still standing: resync it.
    if (GameStateController && GameStateController->remainingPlayerUnits == 1)
      GameStateController->remainingPlayerUnits =
          static_cast<int>(engine::GameObject::FindGameObjectsWithTag("PlayerUnit").size());
  }
}

// The same search with the tag reversed, without the particle or the counter resync.
void MeleeCombat::AttackEnemyToPlayer() {
  if (!InteractZoneController || !Unit) return;
  for (engine::Collider* c : InteractZoneController->AttackColliders()) {
    if (_maxAttackCollider > 0) break;
    if (!c->CompareTag("PlayerUnit")) continue;
    HealthSystem* victim = HealthOf(*c);
    if (!victim) continue;
    ++_maxAttackCollider;
    victim->DecreaseHP(Unit->damage, false);
  }
}

void MeleeCombat::Describe(Template::Scripts::DI::Schema<MeleeCombat>& s) {
  s.Field("damageParticle", &MeleeCombat::damageParticle).Sub<&MeleeCombat::OnStartGame>().Base<CombatSystem>();
}
