/*
 * Moves the camera object between section markers and switches between three virtual cameras as
 * signals arrive. A cleared section moves the object to the marker of AttackController's current
 * section. The start of the fight, a rescue and the end of the level change the camera priorities
 * instead. Unless the level was won, the end and rescue paths lead to ReloadLevelRoutine, which
 * reports a failed level and loads the same scene again.
 */
#include "game/levels/move_camera.h"

#include "analytics/analytics_clients.h"
#include "engine/camera/virtual_camera.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/tween/tween.h"
#include "game/levels/camera_move_position.h"
#include "game/levels/game_state_controller.h"
#include "game/units/attack_controller.h"

void MoveCamera::Start() { MoveToPosition(); }

void MoveCamera::MoveToPosition() {
  if (!_attackController) return;
  const int section = _attackController->globalCurrentSection;
  // A level with fewer markers than sections keeps the camera where it is.
  if (section < 0 || section >= static_cast<int>(_cameraMovePositions.size()) || !_cameraMovePositions[section]) {
    engine::Log::Warning("MoveCamera: no camera marker for section {}", section);
    return;
  }
  // Stops the tween still running from the previous section, so that two moves don't pull on the
  // same transform.
  engine::Tweens::Kill(transform());
  engine::Tweens::Move(transform(), _cameraMovePositions[section]->transform().position(), speed);
}

// Sets the three priorities together so that callers name a whole state. A negative hostage value
// leaves camera3's priority untouched.
void MoveCamera::Priorities(int board, int fight, int hostage) {
  if (camera1) camera1->Priority(board);
  if (camera2) camera2->Priority(fight);
  if (hostage >= 0 && camera3) camera3->Priority(hostage);
}

void MoveCamera::OnFinishClearSector(const OnFinishClearSection&) { MoveToPosition(); }

void MoveCamera::OnStartGame(const ::OnStartGame&) { Priorities(0, 1, -1); }

// Handles both endings: a rescue goes to the hostage camera, and anything else brings camera1 back
// and reloads the level. The second case is fired by GameStateController on a loss and by
// EnemyUnitsRespawnManager when a level closes without a win.
void MoveCamera::MoveCameraOnStart(const OnMoveCameraOnStart& data) {
  if (data.IsRescueHostage) {
    StartCoroutine(MoveCameraToHostage());
    return;
  }
  Priorities(1, 0, -1);
  StartCoroutine(ReloadLevelRoutine());
}

void MoveCamera::OnRescueHostage(const OnRescue&) { StartCoroutine(MoveCameraToHostage()); }

engine::Routine MoveCamera::ReloadLevelRoutine() {
  // Leaves camera1 in view for 2.1 s before the scene is replaced.
  co_await engine::WaitForSeconds(2.1f);
  // Reported ahead of the load, while this scene is still the current one.
  Template::Scripts::Analytics::PublisherFacade::LevelFailed();
  engine::SceneManager::LoadScene(gameObject().scene().buildIndex());
}

engine::Routine MoveCamera::MoveCameraToHostage() {
  // A rescue may come in mid-fight, so the switch waits until no floor is under attack. Without an
  // AttackController it goes ahead at once.
  co_await engine::WaitUntil([this] {
    return !_attackController || (!_attackController->floorBottomIsUnderAttack &&
                                  !_attackController->floorMiddleIsUnderAttack &&
                                  !_attackController->floorTopIsUnderAttack);
  });
  _signal->Fire(OnStopPhysics{});
  Priorities(0, 0, 1);
  // Read after the wait, so a win gained meanwhile counts. The camera then stays on the hostage
  // and nothing reloads, leaving the finish to GameStateController's win screen.
  if (_gameStateController && _gameStateController->isWin) co_return;
  // Without a win, 4 s here and 2.1 s in ReloadLevelRoutine make about 6.1 s from the camera
  // switch to the reload.
  co_await engine::WaitForSeconds(4);
  Priorities(1, 0, -1);
  StartCoroutine(ReloadLevelRoutine());
}

void MoveCamera::Describe(Template::Scripts::DI::Schema<MoveCamera>& s) {
  s.Field("_cameraMovePositions", &MoveCamera::_cameraMovePositions)
      .Field("camera1", &MoveCamera::camera1)
      .Field("camera2", &MoveCamera::camera2)
      .Field("camera3", &MoveCamera::camera3)
      .Field("speed", &MoveCamera::speed)
      .Find(&MoveCamera::_attackController)
      .Find(&MoveCamera::_gameStateController)
      .In(&MoveCamera::_signal)
      .Sub<&MoveCamera::OnFinishClearSector>()
      .Sub<&MoveCamera::MoveCameraOnStart>()
      .Sub<&MoveCamera::OnStartGame>()
      .Sub<&MoveCamera::OnRescueHostage>();
}
