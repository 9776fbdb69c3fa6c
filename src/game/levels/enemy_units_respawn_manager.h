#pragma once
// Closes a level on the enemy side once the fighters reach the end of the
// building: the camera goes to a rescued hostage, or, with no win and no
// rescue, an enemy speaks, then the citizen, and the level reloads.
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "framework/injection/injected_mono.h"
#include "framework/signals/signals.h"

class Unit;
class SectionManagerEnemy;
class MoveCamera;
class AttackController;
class GameStateController;

class EnemyUnitsRespawnManager : public Template::Scripts::DI::InjectedMono {
 public:
  std::vector<engine::Ref<::Unit>> enemies;  // the roster, in hierarchy order

  void OnSyncStart() override;
  engine::Routine WaitToWin();
  engine::Routine WaitToMoveCameraOnStart();

  static void Describe(Template::Scripts::DI::Schema<EnemyUnitsRespawnManager>& s);

 protected:
  void OnRescue(const ::OnRescue& signal);

  Template::Scripts::Signal::SignalBus* _signal = nullptr;
  engine::Ref<SectionManagerEnemy> _sectionManagerEnemy;
  engine::Ref<MoveCamera> _moveCamera;
  engine::Ref<AttackController> _attackController;
  engine::Ref<GameStateController> _gameStateController;
  bool _hasRescuedOneOrMoreCitizen = false;
};
