#pragma once
// The board's numbering, by position in the hierarchy under the board root
// (depth first, parents before children, siblings in order): fighters 1..N
// counting inactive ones, spawn points 1..M counting active ones only. Spawn
// point numbers key the board save, so they must come out the same on every
// run; adding a point in the middle renumbers every later one.
#include <vector>

#include "engine/core/game_object.h"

namespace Project::Scripts::Floor {

struct BoardNumbering {
  int lastID = 0;
  int idUnits = 0;
  int idSpawnPoint = 0;
};

// Fills `units` and `spawnPoints` from `boardRoot` and numbers them: each
// unit's `id`, each point's `ID`.
template <class UnitT, class SpawnPointT>
BoardNumbering NumberBoard(const engine::GameObject& boardRoot, std::vector<UnitT*>& units,
                           std::vector<SpawnPointT*>& spawnPoints) {
  units = boardRoot.GetComponentsInChildren<UnitT>(true);
  spawnPoints = boardRoot.GetComponentsInChildren<SpawnPointT>(false);
  BoardNumbering n;
  for (UnitT* unit : units) {
    unit->id = ++n.idUnits;
    n.lastID = n.idUnits;
  }
  for (SpawnPointT* point : spawnPoints) point->ID = ++n.idSpawnPoint;
  return n;
}

// Spawn points only: their IDs 1..M in hierarchy order; returns them in that order.
template <class SpawnPointT>
std::vector<SpawnPointT*> NumberSpawnPoints(const engine::GameObject& boardRoot) {
  std::vector<SpawnPointT*> points = boardRoot.GetComponentsInChildren<SpawnPointT>(false);
  int id = 0;
  for (SpawnPointT* point : points) point->ID = ++id;
  return points;
}

}  // namespace Project::Scripts::Floor
