#pragma once
// The part of a fighter the board reads and writes: its level, its kind code
// and the spawn point it belongs to. The fighter's full behaviour builds on it.
#include "engine/core/ref.h"
#include "framework/injection/injected_mono.h"

namespace Project::Scripts::Floor {
class SpawnPoint;
}

class Unit : public Template::Scripts::DI::InjectedMono {
 public:
  int unitLevel = 1;
  int characterType = 1;  // 1 melee, 2 shooting
  int currentSpawnPointIndex = 0;

  Project::Scripts::Floor::SpawnPoint* SpawnPoint() const { return _spawnPoint.get(); }
  void SpawnPoint(Project::Scripts::Floor::SpawnPoint* point);

  static void Describe(Template::Scripts::DI::Schema<Unit>& s) {
    s.Field("unitLevel", &Unit::unitLevel)
        .Field("characterType", &Unit::characterType)
        .Field("currentSpawnPointIndex", &Unit::currentSpawnPointIndex);
  }

 private:
  engine::Ref<Project::Scripts::Floor::SpawnPoint> _spawnPoint;
};
