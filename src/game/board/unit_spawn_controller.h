#pragma once
// Owns the board: clones a bought fighter onto the first free spawn point,
// rebuilds the saved board when the level starts, and finds the point under
// a position for a drop.
#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "framework/injection/injected_mono.h"
#include "framework/signals/signals.h"
#include "game/board/configs.h"
#include "persistence/units_data_container.h"

namespace Project::Scripts::Floor {
class SpawnPoint;
}
class SaveUnits;
class Unit;

class UnitSpawnController : public Template::Scripts::DI::InjectedMono {
 public:
  std::shared_ptr<const SpawnConfig> _spawnConfig;
  float _spawnPointOffset = 1;  // capture radius of a point, in the x-y plane

  void OnSyncAfterStart() override { Respawn(); }
  // Rebuilds the saved board; nothing when no board was saved.
  void Respawn();
  engine::GameObject* DetectSpawningType(int type) const;
  void SpawnUnits(::Unit* unit, const PlayerUnit& playerUnit);
  bool CanInstantiate() const;
  Project::Scripts::Floor::SpawnPoint* GetSpawnPoint() const;
  // The first point whose capture circle (x-y plane, boundary inside) holds `position`.
  Project::Scripts::Floor::SpawnPoint* GetSpawnPoint(const engine::Vector3& position) const;
  void InstantiateUnit(const OnBuyUnit& data);

  const std::vector<engine::Ref<Project::Scripts::Floor::SpawnPoint>>& spawnPoints() const { return _spawnPoints; }

  static void Describe(Template::Scripts::DI::Schema<UnitSpawnController>& s);

 private:
  engine::Ref<SaveUnits> _saveUnits;
  std::vector<engine::Ref<Project::Scripts::Floor::SpawnPoint>> _spawnPoints;
  std::vector<engine::Ref<::Unit>> _units;
};
