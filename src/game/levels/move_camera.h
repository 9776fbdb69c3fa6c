#pragma once
// The level's camera work: the board, fight and hostage virtual cameras,
// the camera object moving section by section, and the reload that ends a
// lost or abandoned level.
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "framework/injection/injected_mono.h"
#include "framework/signals/signals.h"

namespace engine {
class VirtualCamera;
}
class CameraMovePosition;
class AttackController;
class GameStateController;

class MoveCamera : public Template::Scripts::DI::InjectedMono {
 public:
  std::vector<engine::Ref<CameraMovePosition>> _cameraMovePositions;  // one per section
  engine::Ref<engine::VirtualCamera> camera1;  // board
  engine::Ref<engine::VirtualCamera> camera2;  // fight
  engine::Ref<engine::VirtualCamera> camera3;  // hostage
  float speed = 6;  // seconds of each move between markers

  void Start() override;
  void MoveToPosition();
  engine::Routine ReloadLevelRoutine();
  engine::Routine MoveCameraToHostage();

  static void Describe(Template::Scripts::DI::Schema<MoveCamera>& s);

 protected:
  void OnFinishClearSector(const OnFinishClearSection& signal);
  void MoveCameraOnStart(const OnMoveCameraOnStart& data);
  void OnStartGame(const ::OnStartGame& signal);
  void OnRescueHostage(const OnRescue& signal);
  void Priorities(int board, int fight, int hostage);

  engine::Ref<AttackController> _attackController;
  engine::Ref<GameStateController> _gameStateController;
  Template::Scripts::Signal::SignalBus* _signal = nullptr;
};
