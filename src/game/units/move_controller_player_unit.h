#pragma once
// The hops of a player fighter towards the building.
#include <memory>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "framework/injection/injected_mono.h"
#include "framework/signals/signals.h"
#include "game/board/configs.h"
#include "game/units/configs.h"

namespace Template::Scripts {
class WaitSystem;
}
namespace engine {
class AudioSource;
class Collider;
class Rigidbody;
}  // namespace engine
class InteractZoneController;
class Unit;

class MoveControllerPlayerUnit : public Template::Scripts::DI::InjectedMono {
 public:
  std::shared_ptr<const ::MoveControllerConfig> moveControllerConfig;
  bool blockMovement = false;
  bool gameStarted = false;
  bool isNearOfInteractable = false;  // set by doors, windows and citizens
  std::vector<engine::Ref<engine::Collider>> hitColliders;
  std::shared_ptr<const SoundsConfig> soundsConfig;
  engine::Ref<engine::AudioSource> audioSource;

  void OnSyncStart() override;
  // Tilt limit.
  void Update() override;
  // Speed cap.
  void FixedUpdate() override;
  // Stop zone and drag.
  void LateUpdate() override;
  // The ground probe, queried afresh at each call.
  std::vector<engine::Collider*> JumpCollider() const;
  engine::Vector3 MoveVector() const;

  static void Describe(Template::Scripts::DI::Schema<MoveControllerPlayerUnit>& s);

 protected:
  void StartFight(const OnStartGame& signal);
  engine::Routine MoveRoutine();

  engine::Ref<Template::Scripts::WaitSystem> _waitSystem;
  engine::Ref<engine::Rigidbody> _rb;
  engine::Ref<InteractZoneController> _interactZoneController;
  engine::Ref<Unit> _unit;
  bool _isShooter = false;
  float _unitStartYHeight = 0;
  float _time = 0;
};
