/*
 * Watches the fight from the level's start and plays the closing steps once the last section is
 * settled. OnSyncStart collects the enemies and starts WaitToWin, which sleeps until
 * AttackController reports the end of the building. What follows depends on GameStateController's
 * win flag and on whether an OnRescue signal has arrived. The outcome leaves as
 * OnMoveCameraOnStart, which MoveCamera turns into a camera change.
 */
#include "game/levels/enemy_units_respawn_manager.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "game/building/dialogue_controller.h"
#include "game/building/section_manager_enemy.h"
#include "game/levels/game_state_controller.h"
#include "game/levels/move_camera.h"
#include "game/units/attack_controller.h"
#include "game/units/unit.h"

void EnemyUnitsRespawnManager::OnSyncStart() {
  // Emptied first so that a repeated call can't list an enemy twice.
  enemies.clear();
  for (::Unit* u : GetComponentsInChildren<::Unit>()) enemies.emplace_back(u);
  StartCoroutine(WaitToWin());
}

void EnemyUnitsRespawnManager::OnRescue(const ::OnRescue&) { _hasRescuedOneOrMoreCitizen = true; }

engine::Routine EnemyUnitsRespawnManager::WaitToWin() {
  // Holds until the last section is current, no floor is under attack and all three citizen flags
  // are set. A missing AttackController counts as not finished, so the wait goes on.
  co_await engine::WaitUntil([this] {
    const AttackController* a = _attackController.get();
    return a && a->isLastSection && !a->floorBottomIsUnderAttack && !a->floorMiddleIsUnderAttack &&
           !a->floorTopIsUnderAttack && a->citizenRescueStatusBottom && a->citizenRescueStatusMiddle &&
           a->citizenRescueStatusTop;
  });
  const bool won = _gameStateController && _gameStateController->isWin;
  if (!won && !_hasRescuedOneOrMoreCitizen) {
    // Sections count from zero: with 4 sections the last is 3. Without a section manager the value
    // is -1.
    const int lastSection =
        _sectionManagerEnemy ? static_cast<int>(_sectionManagerEnemy->sections.size()) - 1 : -1;
    for (const auto& enemy : enemies) {
      // Passes over enemies that are gone, dead or in another section, so the speaker is a living
      // one from the last section.
      if (!enemy || enemy->hp <= 0 || enemy->sectionOfUnit != lastSection) continue;
      // An enemy without a speech bubble stays silent; the level still closes.
      DialogueController* dialogue = enemy->GetComponentInChildren<DialogueController>(true);
      if (dialogue)
        dialogue->ShowEnemyDialogue();
      else
        engine::Log::Warning("{} has no dialogue to show", enemy->gameObject().name());
      // One enemy is enough: the search ends at the first match, even if it had no dialogue.
      break;
    }
    co_await engine::WaitForSeconds(1.5f);
    // Asked again because a rescue may arrive during the 1.5 s wait; the citizen's dialogue and
    // its 3 s are then left out.
    if (!_hasRescuedOneOrMoreCitizen) {
      _signal->Fire(OnShowCitizenDialogue{});
      co_await engine::WaitForSeconds(3);
    }
    _signal->Fire(OnMoveCameraOnStart{.IsRescueHostage = false});
  }
  if (_hasRescuedOneOrMoreCitizen) StartCoroutine(WaitToMoveCameraOnStart());
}

engine::Routine EnemyUnitsRespawnManager::WaitToMoveCameraOnStart() {
  co_await engine::WaitForSeconds(1);
  _signal->Fire(OnMoveCameraOnStart{.IsRescueHostage = true});
}

void EnemyUnitsRespawnManager::Describe(Template::Scripts::DI::Schema<EnemyUnitsRespawnManager>& s) {
  s.In(&EnemyUnitsRespawnManager::_signal)
      .Get(&EnemyUnitsRespawnManager::_sectionManagerEnemy)
      .Find(&EnemyUnitsRespawnManager::_moveCamera)
      .Find(&EnemyUnitsRespawnManager::_attackController)
      .Find(&EnemyUnitsRespawnManager::_gameStateController)
      .Sub<&EnemyUnitsRespawnManager::OnRescue>();
}
