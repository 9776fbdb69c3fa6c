#pragma once
// One board position: its identifier, the fighter standing on it and its
// marker, which pops in once the board is laid out and shrinks for the fight.
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "framework/injection/injected_mono.h"
#include "framework/signals/signals.h"
#include "game/units/unit.h"

namespace engine {
class MeshRenderer;
}

namespace Project::Scripts::Floor {

class SpawnPointSaveSystem;

class SpawnPoint : public Template::Scripts::DI::InjectedMono {
 public:
  int ID = 0;  // 1..M, numbered with the level

  // Places the fighter on the point: pose, parent, and both links. It does
  // not test whether the point was free.
  void AddUnit(::Unit* unit);
  void RemoveUnit() { _unit = {}; }

  // A destroyed fighter frees the point by itself.
  bool IsOccupied() const { return static_cast<bool>(_unit); }
  ::Unit* Unit() const { return _unit.get(); }
  engine::Vector3 Position() const;
  engine::Quaternion Rotation() const;

  void OnSyncStart() override;
  void Start() override;
  void OnStartGame(const ::OnStartGame& data);
  // Lights the marker while a dragged fighter would land here; in the merge
  // colour when it would merge with the fighter standing here.
  void Highlight(bool on, bool merge = false);
  bool highlighted() const { return _highlighted; }

  static void Describe(Template::Scripts::DI::Schema<SpawnPoint>& s);

 private:
  engine::Routine AdoptRoutine();

  Template::Scripts::Signal::SignalBus* _signal = nullptr;
  engine::Ref<engine::MeshRenderer> _background;
  engine::Ref<SpawnPointSaveSystem> _spawnPointSaveSystem;
  engine::Ref<::Unit> _unit;
  engine::Vector3 _markerScale{1, 1, 1};
  bool _highlighted = false;
  glm::vec4 _restColor{1, 1, 1, 1};
};

// Marks a spawn point's object; it has no fields and no behaviour.
class SpawnPointSaveSystem : public engine::MonoBehaviour {};

}  // namespace Project::Scripts::Floor
