/*
 * Places fighters on spawn points from a purchase signal or from the saved board. Both paths clone
 * a template, take the clone's Unit and hand it to a point's AddUnit, and both write the board
 * back through SaveUnits. Occupancy is asked of the points themselves, so each fighter must reach
 * AddUnit before the next free point is looked up.
 */
#include "game/board/unit_spawn_controller.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/board/save_units.h"
#include "game/board/spawn_point.h"
#include "game/units/unit.h"
#include "game/units/unit_type.h"

using Project::Scripts::Floor::SpawnPoint;

// Any type other than Shooting falls back to the melee template, the same folding SpawnUnits
// applies to characterType, so template and kind agree even for an unknown saved type.
engine::GameObject* UnitSpawnController::DetectSpawningType(int type) const {
  if (!_spawnConfig) return nullptr;
  return (type == characterType::Shooting ? _spawnConfig->shootingUnitTemplate : _spawnConfig->meleeUnitTemplate)
      .get();
}

bool UnitSpawnController::CanInstantiate() const { return GetSpawnPoint() != nullptr; }

SpawnPoint* UnitSpawnController::GetSpawnPoint() const {
  for (const auto& point : _spawnPoints)
    if (point && !point->IsOccupied()) return point.get();
  return nullptr;
}

// Occupancy is not checked, so the point returned may already hold a fighter. Where circles
// overlap, list order decides, not distance.
SpawnPoint* UnitSpawnController::GetSpawnPoint(const engine::Vector3& position) const {
  for (const auto& point : _spawnPoints) {
    if (!point) continue;
    const engine::Vector3 p = point->Position();
    const float dx = p.x - position.x, dy = p.y - position.y;
    // With the default radius of 1, offsets of 0.5 and 0.5 give about 0.71 and match, while 1 and
    // 1 give about 1.41 and do not. Depth (z) plays no part.
    if (std::sqrt(dx * dx + dy * dy) <= _spawnPointOffset) return point.get();
  }
  return nullptr;
}

void UnitSpawnController::InstantiateUnit(const OnBuyUnit& data) {
  SpawnPoint* point = GetSpawnPoint();
  if (!point || !data.Unit) return;
  // The clone is made only once a free point is known, so a full board leaves no stray object to
  // destroy.
  engine::GameObject* clone = engine::Instantiate(data.Unit.get());
  ::Unit* unit = clone ? clone->GetComponent<::Unit>() : nullptr;
  if (!unit) {
    engine::Log::Error("UnitSpawnController: the bought template {} has no Unit", data.Unit->name());
    if (clone) engine::Destroy(clone);
    return;
  }
  point->AddUnit(unit);
  if (_saveUnits) _saveUnits->SavePlayerUnits();
}

void UnitSpawnController::SpawnUnits(::Unit* unit, const PlayerUnit& playerUnit) {
  // The saved point, unless it is missing or already taken by this rebuild:
  // then the first free one, so a fighter never stands off the board,
  // fighting but missing from every later save.
  SpawnPoint* target = nullptr;
  // The loop runs to the end, so if two points share an ID the last one wins.
  for (const auto& point : _spawnPoints)
    if (point && point->ID == playerUnit.spawnId) target = point.get();
  if (!target || target->IsOccupied()) {
    SpawnPoint* free = GetSpawnPoint();
    engine::Log::Warning("UnitSpawnController: saved spawn point {} is {}; the fighter goes to point {}",
                         playerUnit.spawnId, target ? "taken" : "not on the board", free ? free->ID : 0);
    target = free;
  }
  if (!target) {
    engine::Log::Warning("UnitSpawnController: no free spawn point for a saved fighter; it is dropped");
    // Respawn has already instantiated the clone, so dropping the fighter means destroying its
    // whole object.
    engine::Destroy(&unit->gameObject());
    return;
  }
  target->AddUnit(unit);
  unit->characterType = playerUnit.type == characterType::Shooting ? characterType::Shooting : characterType::Melee;
  unit->unitLevel = playerUnit.level;
  unit->SetLevel();  // brings a level outside the config's range into it
}

void UnitSpawnController::Respawn() {
  if (!_saveUnits) {
    engine::Log::Warning("UnitSpawnController: no SaveUnits in the scene; the board is not rebuilt");
    return;
  }
  const std::optional<UnitsDataContainer> save = _saveUnits->GetPlayersSave();
  if (!save) return;
  for (const PlayerUnit& entry : save->container) {
    engine::GameObject* original = DetectSpawningType(entry.type);
    if (!original) {
      engine::Log::Error("UnitSpawnController: no fighter template for a saved fighter of type {}", entry.type);
      continue;
    }
    engine::GameObject* clone = engine::Instantiate(original);
    ::Unit* unit = clone ? clone->GetComponent<::Unit>() : nullptr;
    if (!unit) {
      if (clone) engine::Destroy(clone);
      // A failed entry is skipped on its own; the remaining saved fighters are still rebuilt.
      continue;
    }
    SpawnUnits(unit, entry);
  }
  // The rebuild may have moved fighters to other points, dropped some or corrected their levels,
  // so the save is rewritten to match the board.
  _saveUnits->SavePlayerUnits();
  // Fighters the level placed under the board: each goes to the point under
  // it; one that fails does not keep the others from their points.
  for (const auto& unit : _units) {
    if (!unit) continue;
    if (SpawnPoint* point = GetSpawnPoint(unit->transform().position())) point->AddUnit(unit.get());
  }
}

void UnitSpawnController::Describe(Template::Scripts::DI::Schema<UnitSpawnController>& s) {
  s.Field("_spawnConfig", &UnitSpawnController::_spawnConfig)
      .Field("_spawnPointOffset", &UnitSpawnController::_spawnPointOffset)
      .Method("Respawn", &UnitSpawnController::Respawn)
      .In(&UnitSpawnController::_saveUnits)
      .GetChild(&UnitSpawnController::_spawnPoints)
      .GetChild(&UnitSpawnController::_units)
      .Sub<&UnitSpawnController::InstantiateUnit>();
}
