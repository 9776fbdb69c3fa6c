#pragma once
// A window the fighters break into once their section is ready.
#include <memory>
#include <vector>

#include "engine/core/ref.h"
#include "framework/injection/injected_mono.h"
#include "framework/signals/signals.h"
#include "game/board/configs.h"

namespace engine {
class AudioSource;
class BoxCollider;
class ParticleSystem;
}  // namespace engine
class AttackController;
class GameStateController;
class HealthSystem;
class MoveControllerPlayerUnit;

class WindowController : public Template::Scripts::DI::InjectedMono {
 public:
  std::vector<engine::Ref<engine::ParticleSystem>> windowDestroyParticles;
  int windowId = 0;  // despite its name, the window's floor number
  int sectorId = 0;
  bool unitIsInTrigger = false;
  std::shared_ptr<const SoundsConfig> soundsConfig;

  void OpenWindow();

  void OnSyncStart() override;
  engine::Routine OnSyncLastCallRoutine() override;
  void OnTriggerStay(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

  // IsWindow has been fired.
  bool isOpen() const { return _signalSend; }
  // The glass's health reached zero and the break was played.
  bool isBroken() const { return _broken; }
  // What is left of the glass (0 without one).
  int GlassHp() const;
  // The glass is tagged and layered as an enemy target.
  bool GlassIsTarget() const;

  static void Describe(Template::Scripts::DI::Schema<WindowController>& s);

 protected:
  void IfDoorWasOpened(const OnOpenDoor& signal);
  void IfWindowWasOpened(const IsWindow& signal);
  void DecreaseWindowFromEnemy(const OnGameStateControllerStart& signal);
  engine::Routine GoThroughWindow();
  engine::Routine WaitToChangeLayerAfterWindowBroke();
  engine::Routine OpenWindowRoutine();
  engine::Routine WaitToChangeLayer();
  void SetGlassTarget(bool target);
  bool AllFloorsReady() const;

  Template::Scripts::Signal::SignalBus* _signal = nullptr;
  engine::Ref<AttackController> _attackController;
  engine::Ref<GameStateController> _gameStateController;
  engine::Ref<engine::BoxCollider> _boxCollider;
  engine::Ref<HealthSystem> _health;
  engine::Ref<MoveControllerPlayerUnit> _moveControllerPlayerUnit;
  bool _signalSend = false;
  bool _windowIsBreakableAfterDoorOpen = false;
  engine::Ref<engine::AudioSource> _audioSource;
  bool _timerStarted = false;
  bool _broken = false;
  bool _enemyCountLowered = false;
};
