#pragma once
// One board position: its identifier and the fighter standing on it.
#include "game/units/unit.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "framework/injection/injected_mono.h"

namespace Project::Scripts::Floor {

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

  static void Describe(Template::Scripts::DI::Schema<SpawnPoint>& s) { s.Field("ID", &SpawnPoint::ID); }

 private:
  engine::Ref<::Unit> _unit;
};

}  // namespace Project::Scripts::Floor
