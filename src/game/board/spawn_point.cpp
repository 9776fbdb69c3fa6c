#include "game/board/spawn_point.h"

#include "engine/core/game_object.h"

namespace Project::Scripts::Floor {

void SpawnPoint::AddUnit(::Unit* unit) {
  if (!unit) return;
  unit->currentSpawnPointIndex = ID;
  engine::Transform& t = unit->transform();
  t.position(Position());
  t.rotation(Rotation());
  t.SetParent(&transform(), true);
  unit->SpawnPoint(this);
  _unit = engine::Ref<::Unit>(unit);
}

engine::Vector3 SpawnPoint::Position() const { return transform().position(); }
engine::Quaternion SpawnPoint::Rotation() const { return transform().rotation(); }

}  // namespace Project::Scripts::Floor

void Unit::SpawnPoint(Project::Scripts::Floor::SpawnPoint* point) {
  _spawnPoint = engine::Ref<Project::Scripts::Floor::SpawnPoint>(point);
}
