/*
 * Numbers a board's units and spawn points, at most once through EnsureNumbered, while a direct
 * call to Number scans again.
 */
#include "game/board/id_manager.h"

#include "game/board/spawn_numbering.h"

void IDManager::EnsureNumbered() {
  if (_numbered) return;
  _numbered = true;
  if (!spawnPoints.empty()) return;  // numbered with the level
  Number();
}

void IDManager::Number() {
  std::vector<::Unit*> foundUnits;
  std::vector<Project::Scripts::Floor::SpawnPoint*> foundPoints;
  const auto n = Project::Scripts::Floor::NumberBoard(gameObject(), foundUnits, foundPoints);
  // Both lists are rebuilt from the scan, so repeated numbering leaves no duplicates or old
  // entries.
  units.clear();
  spawnPoints.clear();
  for (::Unit* u : foundUnits) units.emplace_back(u);
  for (auto* p : foundPoints) spawnPoints.emplace_back(p);
  lastID = n.lastID;
  _idUnits = n.idUnits;
  _idSpawnPoint = n.idSpawnPoint;
  _numbered = true;
}
