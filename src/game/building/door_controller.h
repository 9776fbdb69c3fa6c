#pragma once
// A door the fighters kick open once their section is ready.
#include <memory>

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "framework/injection/injected_mono.h"
#include "framework/signals/signals.h"
#include "game/board/configs.h"

namespace engine {
class AudioSource;
class BoxCollider;
class ParticleSystem;
class Rigidbody;
}  // namespace engine
class GameStateController;
class AttackController;
class MoveControllerPlayerUnit;
class UnitPhysicsController;

class DoorController : public Template::Scripts::DI::InjectedMono {
 public:
  float waitToOpen = 3;  // seconds between the decision to open and the kick
  float kickPower = 5;
  engine::Ref<engine::ParticleSystem> doorOpenParticle;
  int doorSector = 0;
  int doorFloor = 0;
  bool unitIsInTrigger = false;  // this floor's readiness; never cleared
  bool canBeOpened = false;
  std::shared_ptr<const SoundsConfig> soundsConfig;

  void OnSyncStart() override;
  void Update() override;
  void OnTriggerStay(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

  // The opening has started (the door ignores fighters from then on).
  bool isInteracted() const { return _doorIsInteracted; }
  // OnOpenDoor has been fired.
  bool isOpen() const { return _doorOpened; }

  static void Describe(Template::Scripts::DI::Schema<DoorController>& s);

 protected:
  void OnStartGame(const ::OnStartGame& signal);
  void OnOpenWindow(const IsWindow& signal);
  engine::Routine SlowUpdateGlobalSection();
  engine::Routine OpenDoor(engine::Ref<MoveControllerPlayerUnit> moveController);
  // The remembered fighter, unless it has gone or died since.
  bool KickerStands() const;
  void ReleaseKicker();

  Template::Scripts::Signal::SignalBus* _signal = nullptr;
  engine::Ref<GameStateController> _gameStateController;
  engine::Ref<AttackController> _attackController;
  engine::Ref<engine::Rigidbody> _rb;
  engine::Ref<engine::BoxCollider> _boxCollider;
  bool _doorIsInteracted = false;
  engine::Ref<MoveControllerPlayerUnit> _moveControllerPlayerUnit;
  engine::Ref<UnitPhysicsController> _unitPhysicsController;
  int _localCurrentSection = 0;
  bool _doorInteractableAfterWindowOpen = false;
  bool _isInRoutine = false;
  engine::Ref<engine::AudioSource> _audioSource;
  bool _doorOpened = false;
};
