#pragma once
// The fight's outcome: the living fighters of both sides, win or loss, and
// the finish sequence that follows.
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "framework/injection/injected_mono.h"
#include "framework/signals/signals.h"

class MoneySystem;
class AttackController;
class FinishLevelHandler;
class EnemyUnitsRespawnManager;
class WinHUD;

class GameStateController : public Template::Scripts::DI::InjectedMono {
 public:
  float winDelay = 3;  // seconds between the end of the fight and the outcome
  // A won fight waits this long at most for a citizen still to be reached (a
  // fighter knocked off the citizen's floor never will); then the win stands.
  float rescueWaitSeconds = 15;
  bool isAttack = false;
  bool isWin = false;
  bool isLoose = false;
  int remainingEnemies = 0;
  int remainingPlayerUnits = 0;

  void OnSyncStart() override;
  void Start() override;
  engine::Routine OnSyncLastCallRoutine() override;
  engine::Routine FinishLevel();

  static void Describe(Template::Scripts::DI::Schema<GameStateController>& s);

 protected:
  // OnGameStart is subscribed before StartFight: both handle the same signal.
  void OnGameStart(const OnStartGame& signal);
  void DecreaseCountOfUnits(const OnUnitDie& signal);
  void StartFight(const OnStartGame& signal);
  void OnRescue(const ::OnRescue& signal);
  void CountUnits();

  Template::Scripts::Signal::SignalBus* _signal = nullptr;
  engine::Ref<MoneySystem> _moneySystem;
  engine::Ref<AttackController> _attackController;
  engine::Ref<FinishLevelHandler> _finishLevelHandler;
  engine::Ref<EnemyUnitsRespawnManager> _enemyUnitsRespawnManager;
  engine::Ref<WinHUD> _winHUD;
  bool _stop = false;
  bool _hostageHasBeenRescuedOnLevel = false;
};
