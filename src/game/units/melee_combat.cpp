#include "game/units/melee_combat.h"

#include "engine/effects/particle_system.h"

void MeleeCombat::Describe(Template::Scripts::DI::Schema<MeleeCombat>& s) {
  s.Field("damageParticle", &MeleeCombat::damageParticle).Sub(&MeleeCombat::OnStartGame).Base<CombatSystem>();
}
