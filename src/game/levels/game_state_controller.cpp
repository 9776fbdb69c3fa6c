#include "game/levels/game_state_controller.h"

#include "engine/core/game_object.h"
#include "game/hud/money_system.h"
#include "game/units/attack_controller.h"

engine::Routine GameStateController::OnSyncLastCallRoutine() { co_return; }
engine::Routine GameStateController::FinishLevel() { co_return; }

void GameStateController::Describe(Template::Scripts::DI::Schema<GameStateController>& s) {
  s.Field("winDelay", &GameStateController::winDelay)
      .In(&GameStateController::_signal)
      .In(&GameStateController::_moneySystem)
      .Find(&GameStateController::_attackController)
      .Sub(&GameStateController::OnGameStart)
      .Sub(&GameStateController::DecreaseCountOfUnits)
      .Sub(&GameStateController::StartFight)
      .Sub(&GameStateController::OnRescue);
}
