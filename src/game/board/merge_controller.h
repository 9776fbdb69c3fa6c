#pragma once
// Reads the pointer on the board and decides what a drop does: merge with an
// equal fighter, move to an empty point, swap with another fighter, or go
// back. Nothing while the fight runs or a pop-up is up; a press on an
// interface element never picks the fighter behind it.
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "framework/injection/injected_mono.h"

namespace Template::Scripts {
class WaitSystem;
}
namespace Project::Scripts::Floor {
class SpawnPoint;
}
class Drag;
class GameStateController;
class Unit;
class UnitSpawnController;

class MergeController : public Template::Scripts::DI::InjectedMono {
 public:
  float _sphereCastR = 0.1f;
  bool isAndroid = true;
  bool isInPopUp = false;

  void OnSyncStart() override;
  void Update() override;
  void MouseDown();
  void MouseUpdate();
  void MouseUp();
  bool Cast();
  bool CanMerge(Project::Scripts::Floor::SpawnPoint* point) const;
  virtual bool CanReplaceEmptyPoint(Project::Scripts::Floor::SpawnPoint* point) const;
  bool CanReplaceOccupiedPoint(Project::Scripts::Floor::SpawnPoint* point) const;

  ::Unit* picked() const { return _unit.get(); }

  static void Describe(Template::Scripts::DI::Schema<MergeController>& s);

 protected:
  // The pointer in screen pixels: the first touch in touch mode, else the mouse.
  engine::Vector3 PointerPosition() const;
  void SetHighlight(Project::Scripts::Floor::SpawnPoint* point);
  // Saves once the drop has settled: 0.3 s after it, and not before the
  // fighters it sent travelling have reached their points.
  void SaveWhenSettled(engine::Ref<Drag> first, engine::Ref<Drag> second);
  void SaveIfSettled();

  engine::Ref<Template::Scripts::WaitSystem> _waitSystem;
  Template::Scripts::Signal::SignalBus* _signalBus = nullptr;
  engine::Ref<GameStateController> _gameStateController;
  engine::Ref<UnitSpawnController> _unitSpawnController;
  engine::Ref<::Unit> _unit;
  engine::Ref<Drag> _drag;
  engine::Ref<Project::Scripts::Floor::SpawnPoint> _highlighted;
  std::vector<engine::Ref<Drag>> _settling;
  bool _saveWhenSettled = false;
};

// The tutorial levels' variant: a drop on an empty point moves the fighter
// only once the tutorial lets the player move fighters freely.
class MergeControllerTutorial : public MergeController {
 public:
  bool isTutorialDisabled = false;

  bool CanReplaceEmptyPoint(Project::Scripts::Floor::SpawnPoint* point) const override;

  static void Describe(Template::Scripts::DI::Schema<MergeControllerTutorial>& s);
};
