#pragma once
// The state of the assault, floor by floor, for the section being stormed.
// Doors, windows, citizens, the camera and the fight outcome read its flags.
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "framework/injection/injected_mono.h"
#include "framework/signals/signals.h"

class GameStateController;
class SectionManagerEnemy;
class FloorManagerPlayer;
class UnitContainer;
class Unit;

class AttackController : public Template::Scripts::DI::InjectedMono {
 public:
  bool floor1 = false;  // the level has a bottom floor
  bool floor2 = false;  // ... a middle floor
  bool floor3 = false;  // ... a top floor
  int globalCurrentSection = 0;
  bool floorBottomIsUnderAttack = false;
  bool floorMiddleIsUnderAttack = false;
  bool floorTopIsUnderAttack = false;
  bool interactableBottomHasUnit = false;
  bool interactableMiddleHasUnit = false;
  bool interactableTopHasUnit = false;
  bool isLastSection = false;
  bool citizenRescueStatusBottom = false;
  bool citizenRescueStatusMiddle = false;
  bool citizenRescueStatusTop = false;
  bool citizenRescueStatusBottomReal = false;
  bool citizenRescueStatusMiddleReal = false;
  bool citizenRescueStatusTopReal = false;
  // A fight in which nothing changes for this long (no hit, no death, no
  // entrance opened, no section taken, no fighter further on) is lost, as if
  // the last fighter had fallen: the level restarts instead of hanging. 0: never.
  float stalemateSeconds = 40;

  void OnSyncStart() override;
  void Update() override;
  void DetectAttackSection();
  void CheckSectionAttackState(int floor);
  void CheckFloorsState();

  // Player fighters the restart still waits for (read by tests and tools).
  int AllPlayerUnits() const { return _allPlayerUnits; }
  // Clear-section routines started and not yet fired.
  int WaitingClearRoutines() const { return _waitingClears; }

  static void Describe(Template::Scripts::DI::Schema<AttackController>& s);

 protected:
  void OnStartGame(const ::OnStartGame& signal);
  void OnUnitDie(const ::OnUnitDie& signal);
  engine::Routine ChangeCameraDependOfDoors();
  engine::Routine WaitToRestartOnPlayerDies();

  Template::Scripts::Signal::SignalBus* _signal = nullptr;
  engine::Ref<GameStateController> _gameStateController;
  engine::Ref<SectionManagerEnemy> _sectionManagerEnemy;
  engine::Ref<FloorManagerPlayer> _floorManagerPlayer;
  int _allPlayerUnits = 0;

 private:
  UnitContainer* PlayerFloor(int floor);
  UnitContainer* EnemyFloor(int floor);
  int SectionCount() const;
  void CountFallenPlayerUnits();

  std::vector<engine::Ref<Unit>> _playerUnits;  // taken at the fight start
  int _waitingClears = 0;
  bool _finalClearStarted = false;  // no section is left to advance to
  // The stalemate watch: what the fight looked like at its last change.
  void WatchForStalemate();
  std::vector<double> FightState();
  std::vector<double> _lastState;
  std::vector<double> _bestX;  // per fighter of the fight start
  float _sinceChange = 0, _sinceLook = 0;
  bool _stalemate = false;
  bool _layoutReported = false;
};
