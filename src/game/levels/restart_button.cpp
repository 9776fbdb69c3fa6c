/*
 * Keeps the restart button at zero scale until the fight starts, then bounces it in one second
 * later. A press fires the signal that AttackController fires when the player's fighters are gone,
 * so both endings share one path.
 */
#include "game/levels/restart_button.h"

#include "engine/tween/tween.h"

void RestartButton::OnSyncStart() {
  if (restartButtonObject) restartButtonObject->transform().localScale(engine::Vector3(0, 0, 0));
}

void RestartButton::OnStart(const OnStartGame&) { StartCoroutine(ShowButton()); }

engine::Routine RestartButton::ShowButton() {
  co_await engine::WaitForSeconds(1);
  // Checked after the wait, because the object may be destroyed during that second.
  if (restartButtonObject)
    engine::Tweens::Scale(restartButtonObject->transform(), 0.7f, 1).SetEase(engine::Ease::OutBounce);
}

void RestartButton::RestartGame() { _signal->Fire(OnMoveCameraOnStart{.IsRescueHostage = false}); }

void RestartButton::Describe(Template::Scripts::DI::Schema<RestartButton>& s) {
  s.Field("restartButtonObject", &RestartButton::restartButtonObject)
      .In(&RestartButton::_signal)
      .Sub<&RestartButton::OnStart>()
      .Method("RestartGame", &RestartButton::RestartGame);
}
