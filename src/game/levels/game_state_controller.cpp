/*
 * Keeps a tally of both sides and turns the first side to reach zero into a single finish
 * sequence. Deaths lower the counts and set the win or loss flag, and FinishLevel reads those
 * flags only after its delay. It then either shows the win screen and pays the reward, or signals
 * the camera to end the level.
 */
#include "game/levels/game_state_controller.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "game/hud/money_system.h"
#include "game/levels/enemy_units_respawn_manager.h"
#include "game/levels/finish_level_handler.h"
#include "game/levels/win_hud.h"
#include "game/units/attack_controller.h"

void GameStateController::OnSyncStart() {
  engine::Scene& scene = gameObject().scene();
  _finishLevelHandler = engine::Ref<FinishLevelHandler>(scene.FindObjectOfType<FinishLevelHandler>());
  _enemyUnitsRespawnManager = engine::Ref<EnemyUnitsRespawnManager>(scene.FindObjectOfType<EnemyUnitsRespawnManager>());
}

void GameStateController::Start() {
  // Needs the handler found in OnSyncStart. With no handler _winHUD stays null, and FinishLevel
  // skips the screen but still pays the reward.
  if (_finishLevelHandler) _winHUD = _finishLevelHandler->winHUD;
}

void GameStateController::CountUnits() {
  remainingEnemies = static_cast<int>(engine::GameObject::FindGameObjectsWithTag("EnemyUnit").size());
  remainingPlayerUnits = static_cast<int>(engine::GameObject::FindGameObjectsWithTag("PlayerUnit").size());
}

engine::Routine GameStateController::OnSyncLastCallRoutine() {
  co_await engine::WaitForSeconds(0.2f);
  // Counted before the signal fires, so its listeners find the totals filled in.
  CountUnits();
  _signal->Fire(OnGameStateControllerStart{});
}

// Fighters bought after the scene started count too.
void GameStateController::OnGameStart(const OnStartGame&) { CountUnits(); }

void GameStateController::StartFight(const OnStartGame& signal) { isAttack = signal.IsGameStarted; }

void GameStateController::OnRescue(const ::OnRescue&) { _hostageHasBeenRescuedOnLevel = true; }

void GameStateController::DecreaseCountOfUnits(const OnUnitDie& signal) {
  if (signal.IsPlayerUnit) {
    // The test is <= 0, so a further death after zero starts FinishLevel again; its _stop latch
    // makes that call return at once.
    if (--remainingPlayerUnits <= 0) {
      isLoose = true;
      StartCoroutine(FinishLevel());
    }
    return;
  }
  if (--remainingEnemies <= 0) {
    isWin = true;
    StartCoroutine(FinishLevel());
  }
}

engine::Routine GameStateController::FinishLevel() {
  // One sequence per controller, whichever side falls first. The flag is set before the first
  // wait, so a second call during the delay is turned away.
  if (_stop) co_return;
  _stop = true;
  _signal->Fire(GameStartedEnd{});
  co_await engine::WaitForSeconds(winDelay);
  // Flags are read after the delay, so if the last enemy also falls within winDelay of a loss, the
  // level counts as won.
  if (isWin) {
    const float waitFrom = engine::Time::time();
    // Ends when all three rescue statuses are set, when there is no attack controller, or on
    // timeout. The clock starts after winDelay: with the defaults 3 and 15, the wait ends about 18
    // s after the fight at the latest.
    co_await engine::WaitUntil([this, waitFrom] {
      return !_attackController ||
             (_attackController->citizenRescueStatusBottom && _attackController->citizenRescueStatusMiddle &&
              _attackController->citizenRescueStatusTop) ||
             engine::Time::time() - waitFrom >= rescueWaitSeconds;
    });
    if (_hostageHasBeenRescuedOnLevel)
      co_await engine::WaitForSeconds(1.5f);
    else
      co_await engine::NextFrame{};
    if (_winHUD) {
      _winHUD->gameObject().SetActive(true);
      _winHUD->FadeBackground(1, 0.5f);
      _winHUD->ScaleCollectPanel(1, 0.5f);
    }
    if (_moneySystem) {
      // Calculated once, before the money is added, so the amount paid and the amount shown are
      // the same number.
      const int reward = _moneySystem->CalculateReward();
      _moneySystem->Add(reward);
      if (_finishLevelHandler) _finishLevelHandler->ShowRewardMoney(reward);
    }
  }
  // A won level stays won: the last fighter falling after the win does not
  // reload it (the reward is already paid).
  if (isLoose && !isWin) _signal->Fire(OnMoveCameraOnStart{.IsRescueHostage = false});
  isLoose = false;
}

void GameStateController::Describe(Template::Scripts::DI::Schema<GameStateController>& s) {
  // The finish handler and win screen are not listed here because OnSyncStart and Start look them
  // up.
  s.Field("winDelay", &GameStateController::winDelay)
      .Field("rescueWaitSeconds", &GameStateController::rescueWaitSeconds)
      .In(&GameStateController::_signal)
      .In(&GameStateController::_moneySystem)
      .Find(&GameStateController::_attackController)
      .Sub<&GameStateController::OnGameStart>()
      .Sub<&GameStateController::DecreaseCountOfUnits>()
      .Sub<&GameStateController::StartFight>()
      .Sub<&GameStateController::OnRescue>();
}
