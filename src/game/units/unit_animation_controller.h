#pragma once
// Whether the fighter's attack animation may play.
#include <set>
#include <utility>

#include "engine/core/ref.h"
#include "framework/injection/injected_mono.h"
#include "framework/signals/signals.h"

namespace engine {
class Animator;
}
class GameStateController;
class Unit;
class CombatSystem;

class UnitAnimationController : public Template::Scripts::DI::InjectedMono {
 public:
  static int IsAttacking;  // animator id of "isAttacking"
  engine::Ref<engine::Animator> animator;  // handed over by the model before the first frame
  bool block = true;  // attack animations suppressed

  void Start() override;
  void Update() override;

  static void Describe(Template::Scripts::DI::Schema<UnitAnimationController>& s);

 protected:
  void OnDoorOpen(const OnOpenDoor& signal);
  void OnFinishClearSection(const ::OnFinishClearSection& signal);
  void IsWindow(const ::IsWindow& signal);
  bool InRoom(int floor, int section) const;

  engine::Ref<GameStateController> _gameStateController;
  engine::Ref<Unit> _unit;
  engine::Ref<CombatSystem> _combatSystem;

 private:
  // Rooms opened so far, as (floor, section): a player fighter whose section
  // moves on to a room that opened before the move is let fight there too.
  std::set<std::pair<int, int>> _opened;
};
