#pragma once
// The numbering tool of a level's board. Content may list the board's
// fighters and points itself; otherwise the board is numbered when the level
// loads, by the same hierarchy rule, so the numbers match between runs. At run
// time `spawnPoints` is the order in which the board is saved.
#include <vector>

#include "game/board/spawn_point.h"
#include "engine/core/component_type.h"
#include "engine/core/mono_behaviour.h"
#include "engine/core/ref.h"

class IDManager : public engine::MonoBehaviour {
 public:
  int lastID = 0;
  std::vector<engine::Ref<::Unit>> units;
  std::vector<engine::Ref<Project::Scripts::Floor::SpawnPoint>> spawnPoints;

  void Awake() override { EnsureNumbered(); }
  // Numbers the board under this object unless its lists were authored.
  void EnsureNumbered();
  // The numbering step: fills both lists and numbers fighters and points.
  void Number();

  static void Describe(engine::Schema<IDManager>& s) {
    s.Field("lastID", &IDManager::lastID)
        .Field("units", &IDManager::units)
        .Field("spawnPoints", &IDManager::spawnPoints)
        .Method("Number", &IDManager::Number);
  }

 private:
  bool _numbered = false;
  int _idUnits = 0;
  int _idSpawnPoint = 0;
};
