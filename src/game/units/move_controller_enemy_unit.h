/*
 * Declares a component whose signal handlers write flags, whose coroutine polls them to move the
 * body, and whose frame callbacks limit tilt, speed and drag.
 */
#pragma once
// The hops of an enemy fighter once its room has been opened.
#include <memory>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "framework/injection/injected_mono.h"
#include "framework/signals/signals.h"
#include "game/board/configs.h"
#include "game/units/configs.h"

namespace engine {
// Forward declarations are enough here, as the members hold these types only through Ref or
// pointers.
class AudioSource;
class Collider;
class Rigidbody;
}  // namespace engine
class InteractZoneController;
class Unit;

class MoveControllerEnemyUnit : public Template::Scripts::DI::InjectedMono {
 public:
  std::shared_ptr<const ::MoveControllerConfig> moveControllerConfig;
  // Derived from hitColliders in LateUpdate, so a value written from outside lasts only until the
  // next one.
  bool blockMovement = false;
  // Copied from the start signal; a signal carrying false holds back further hops.
  bool gameStarted = false;
  bool enableMoveByInteractable = false;  // the enemy's room has opened
  std::vector<engine::Ref<engine::Collider>> hitColliders;
  std::shared_ptr<const SoundsConfig> soundsConfig;

  void OnSyncStart() override;
  // Tilt limit.
  void Update() override;
  // Speed cap.
  void FixedUpdate() override;
  // Stop zone and drag.
  void LateUpdate() override;
  // An empty result means no ground under the unit, and so no hop.
  std::vector<engine::Collider*> JumpCollider() const;
  engine::Vector3 MoveVector() const;

  static void Describe(Template::Scripts::DI::Schema<MoveControllerEnemyUnit>& s);

 protected:
  void StartFight(const OnStartGame& signal);
  void OnDoorOpen(const OnOpenDoor& signal);
  void OnWindowBroke(const IsWindow& signal);
  engine::Routine MoveRoutine();
  engine::Routine WaitToEnableMove();

  engine::Ref<engine::Rigidbody> _rb;
  engine::Ref<InteractZoneController> _interactZoneController;
  engine::Ref<Unit> _unit;
  float _unitStartYHeight = 0;
  engine::Ref<engine::AudioSource> _audioSource;
};
