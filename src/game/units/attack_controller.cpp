/*
 * Runs the assault on the enemy sections floor by floor and decides when to advance and when the
 * level starts again. The start signal resets the state and enables Update, which recounts the
 * living fighters, refreshes the floor flags of the current section and, once no floor is
 * contested, steps to the next section or begins the final clear. Those flags also release the
 * routine that fires OnFinishClearSection. OnMoveCameraOnStart has two sources: the routine begun
 * in OnSyncStart, once the living count reaches zero, and the stalemate watch.
 */
#include "game/units/attack_controller.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/building/citizen.h"
#include "game/building/door_controller.h"
#include "game/building/floor_manager_player.h"
#include "game/building/section_floor_controller.h"
#include "game/building/section_manager_enemy.h"
#include "game/building/window_controller.h"
#include "game/levels/game_state_controller.h"
#include "game/units/unit.h"
#include "game/units/unit_container.h"

namespace {

// Pointers to the four flags of one floor, so a single body of logic serves all three. rescue may
// be forced true to let the assault go on, while rescueReal is written from the citizen's own
// state alone.
struct FloorFlags {
  bool* underAttack;
  bool* interactable;
  bool* rescue;
  bool* rescueReal;
};

}  // namespace

void AttackController::OnSyncStart() {
  // One until the fight starts, so the restart cannot fire on the board.
  _allPlayerUnits = 1;
  // Update stays off until OnStartGame turns it on, so no section is judged before the fight.
  enabled(false);
  StartCoroutine(WaitToRestartOnPlayerDies());
}

void AttackController::OnStartGame(const ::OnStartGame&) {
  globalCurrentSection = 0;
  isLastSection = false;
  _finalClearStarted = false;
  _playerUnits.clear();
  for (Unit* u : GetComponentsInChildren<Unit>()) _playerUnits.emplace_back(u);
  // Replaces the placeholder of one; from here the count can reach zero and release the waiting
  // restart.
  _allPlayerUnits = static_cast<int>(_playerUnits.size());
  _lastState.clear();
  _bestX.clear();
  _sinceChange = _sinceLook = 0;
  _stalemate = false;
  enabled(true);
}

void AttackController::OnUnitDie(const ::OnUnitDie& signal) {
  if (signal.IsPlayerUnit) --_allPlayerUnits;
}

void AttackController::CountFallenPlayerUnits() {
  // A fighter that fell out of the world is destroyed without a death
  // signal; the living count must still drop for the restart to come.
  int living = 0;
  for (const auto& u : _playerUnits)
    if (u && u->hp > 0) ++living;
  // The count is lowered here, never raised. With 3 counted and one fighter destroyed without a
  // signal, living is 2 and the count follows; after a signalled death both already agree.
  if (living < _allPlayerUnits) _allPlayerUnits = living;
}

void AttackController::Update() {
  CountFallenPlayerUnits();
  // The recount stands before this return, so losses are noticed even while the attack is off.
  if (!_gameStateController || !_gameStateController->isAttack) return;
  DetectAttackSection();
  WatchForStalemate();
}

std::vector<double> AttackController::FightState() {
  // Health of both sides and of the panes, the section, the entrances and the
  // farthest each fighter has come (a quarter metre past its best so far, so
  // a fighter rocking on the spot or knocked back is no progress).
  std::vector<double> state{static_cast<double>(globalCurrentSection)};
  // Bests already recorded survive the resize; new entries start so low that a fighter's first
  // position always replaces them.
  _bestX.resize(_playerUnits.size(), -1e30);
  for (std::size_t i = 0; i < _playerUnits.size(); ++i) {
    const auto& u = _playerUnits[i];
    // A fallen fighter adds one entry instead of two, so a death changes the length of the state
    // as well as its values.
    if (!u || u->hp <= 0) {
      state.push_back(-1);
      continue;
    }
    const double x = u->transform().position().x;
    // With a best of 3.0, standing at 3.2 leaves it alone, while 3.3 becomes the new best.
    if (x > _bestX[i] + 0.25) _bestX[i] = x;
    state.push_back(u->hp);
    state.push_back(_bestX[i]);
  }
  if (_sectionManagerEnemy)
    for (const auto& section : _sectionManagerEnemy->sections)
      if (section)
        for (const auto& u : section->unitsSectionId) state.push_back(u ? u->hp : -1);
  for (DoorController* d : engine::FindObjectsOfType<DoorController>()) state.push_back(d->isOpen() ? 1 : 0);
  // A broken pane reads as -1, so breaking differs from a pane whose health is merely 0.
  for (WindowController* w : engine::FindObjectsOfType<WindowController>())
    state.push_back(w->isBroken() ? -1.0 : w->GlassHp());
  return state;
}

void AttackController::WatchForStalemate() {
  if (stalemateSeconds <= 0 || _stalemate) return;
  const float dt = engine::Time::deltaTime();
  _sinceChange += dt;
  _sinceLook += dt;
  // The state is gathered about twice a second, since it searches for all doors and windows. The
  // first look after a start is taken at once because nothing is stored yet.
  if (_sinceLook < 0.5f && !_lastState.empty()) return;
  _sinceLook = 0;
  std::vector<double> now = FightState();
  if (now != _lastState) {
    // Any fighter further on than before counts; one knocked back does not undo it.
    _lastState = std::move(now);
    _sinceChange = 0;
    return;
  }
  if (_sinceChange < stalemateSeconds) return;
  // Returns before the latch is set, so a won level fires no restart.
  if (_gameStateController && _gameStateController->isWin) return;
  // Latched until the next OnStartGame, so one stalled fight asks for a single restart.
  _stalemate = true;
  engine::Log::Info("The fight stalled: nothing changed for {:.0f} s; the level starts again", _sinceChange);
  _signal->Fire(OnMoveCameraOnStart{.IsRescueHostage = false});
}

int AttackController::SectionCount() const {
  return _sectionManagerEnemy ? static_cast<int>(_sectionManagerEnemy->sections.size()) : 0;
}

// Null means no such container; only the upper bound is tested, so floor must not be negative.
UnitContainer* AttackController::PlayerFloor(int floor) {
  if (!_floorManagerPlayer) return nullptr;
  const auto& floors = _floorManagerPlayer->floors;
  return floor < static_cast<int>(floors.size()) ? floors[static_cast<std::size_t>(floor)].get() : nullptr;
}

UnitContainer* AttackController::EnemyFloor(int floor) {
  if (!_sectionManagerEnemy) return nullptr;
  const auto& sections = _sectionManagerEnemy->sections;
  if (globalCurrentSection < 0 || globalCurrentSection >= static_cast<int>(sections.size())) return nullptr;
  SectionFloorController* section = sections[static_cast<std::size_t>(globalCurrentSection)].get();
  if (!section || floor >= static_cast<int>(section->floors.size())) return nullptr;
  return section->floors[static_cast<std::size_t>(floor)].get();
}

void AttackController::DetectAttackSection() {
  // With 3 sections this turns true at index 2 and stays so until the next OnStartGame.
  if (SectionCount() == globalCurrentSection + 1) isLastSection = true;
  if (floor1) CheckSectionAttackState(0);
  if (floor2) {
    CheckSectionAttackState(1);
  } else {
    // A floor the level lacks must hold nothing up: it counts as rescued, open and not under
    // attack.
    citizenRescueStatusMiddle = true;
    interactableMiddleHasUnit = true;
    floorMiddleIsUnderAttack = false;
  }
  if (floor3) {
    CheckSectionAttackState(2);
  } else {
    citizenRescueStatusTop = true;
    interactableTopHasUnit = true;
    floorTopIsUnderAttack = false;
  }
  CheckFloorsState();
}

void AttackController::CheckSectionAttackState(int floor) {
  FloorFlags f{};
  switch (floor) {
    case 0:
      f = {&floorBottomIsUnderAttack, &interactableBottomHasUnit, &citizenRescueStatusBottom,
           &citizenRescueStatusBottomReal};
      break;
    case 1:
      f = {&floorMiddleIsUnderAttack, &interactableMiddleHasUnit, &citizenRescueStatusMiddle,
           &citizenRescueStatusMiddleReal};
      break;
    case 2:
      f = {&floorTopIsUnderAttack, &interactableTopHasUnit, &citizenRescueStatusTop, &citizenRescueStatusTopReal};
      break;
    default:
      return;
  }
  UnitContainer* P = PlayerFloor(floor);
  UnitContainer* E = EnemyFloor(floor);
  if ((!P || !E) && !_layoutReported) {
    // A floor flag without its container: the floor is read as empty on the
    // missing side rather than stopping the fight.
    _layoutReported = true;
    engine::Log::Error("AttackController: floor {} of section {} has no {} container", floor, globalCurrentSection,
                       P ? "enemy" : "player");
  }
  const bool playerHasUnits = P && P->floorHasUnits;
  const bool enemyHasUnits = E && E->floorHasUnits;

  if (playerHasUnits && enemyHasUnits) {
    *f.underAttack = true;
  } else {
    *f.underAttack = false;
    // Without a citizen the floor counts as rescued, but rescueReal keeps its earlier value.
    if (!E || !E->floorHasCitizen || !E->citizen) {
      *f.rescue = true;
    } else {
      *f.rescue = *f.rescueReal = E->citizen->isRescued;
      // With nobody left on the floor to do the rescue, it must not block progress. An unrescued
      // citizen then gives rescue true and rescueReal false.
      if (!playerHasUnits) *f.rescue = true;
    }
  }
  // The floor is ready when a unit stands at the door or window, or when no player fighter is on
  // it; otherwise an empty floor would keep the clear routine waiting.
  const bool atDoor = E && E->door && E->door->unitIsInTrigger;
  const bool atWindow = E && E->window && E->window->unitIsInTrigger;
  *f.interactable = atDoor || atWindow || !playerHasUnits;
}

void AttackController::CheckFloorsState() {
  if (floorBottomIsUnderAttack || floorMiddleIsUnderAttack || floorTopIsUnderAttack) return;
  auto has = [this](int floor) {
    UnitContainer* p = PlayerFloor(floor);
    return p && p->floorHasUnits;
  };
  const bool playerLeft = (floor1 && has(0)) || (floor2 && has(1)) || (floor3 && has(2));
  // With 3 sections, indexes 0 and 1 can advance and 2 cannot. The index moves first, so the next
  // Update computes the flags for the new section while the routine waits on them.
  if (globalCurrentSection < SectionCount() - 1 && playerLeft) {
    ++globalCurrentSection;
    StartCoroutine(ChangeCameraDependOfDoors());
    return;
  }
  // Nothing left to advance to (the last section is taken, or no player
  // fighter is left): the fighters hear of it once, not on every frame.
  if (_finalClearStarted) return;
  _finalClearStarted = true;
  StartCoroutine(ChangeCameraDependOfDoors());
}

engine::Routine AttackController::ChangeCameraDependOfDoors() {
  // Counts this routine as waiting until all three floors are ready together; the count drops just
  // before the signal goes out.
  ++_waitingClears;
  co_await engine::WaitUntil(
      [this] { return interactableBottomHasUnit && interactableMiddleHasUnit && interactableTopHasUnit; });
  --_waitingClears;
  _signal->Fire(OnFinishClearSection{});
}

engine::Routine AttackController::WaitToRestartOnPlayerDies() {
  // Tests for zero or less, so a count that drops past zero still releases the wait.
  co_await engine::WaitUntil([this] { return _allPlayerUnits <= 0; });
  // The win is checked after this delay, so a win reached during it also cancels the restart.
  co_await engine::WaitForSeconds(2.5f);
  // A level already won stays won, whoever dies after the win.
  if (_gameStateController && _gameStateController->isWin) co_return;
  _signal->Fire(OnMoveCameraOnStart{.IsRescueHostage = false});
}

void AttackController::Describe(Template::Scripts::DI::Schema<AttackController>& s) {
  s.Field("floor1", &AttackController::floor1)
      .Field("floor2", &AttackController::floor2)
      .Field("floor3", &AttackController::floor3)
      .Field("stalemateSeconds", &AttackController::stalemateSeconds)
      .In(&AttackController::_signal)
      .Find(&AttackController::_gameStateController)
      .Find(&AttackController::_sectionManagerEnemy)
      .Get(&AttackController::_floorManagerPlayer)
      .Sub<&AttackController::OnStartGame>()
      .Sub<&AttackController::OnUnitDie>();
}
