#pragma once
// The numbering tool of a level's board. Its lists are produced with the
// level; at run time `spawnPoints` is the order in which the board is saved.
#include <vector>

#include "game/board/spawn_point.h"
#include "engine/core/mono_behaviour.h"
#include "engine/core/ref.h"

class IDManager : public engine::MonoBehaviour {
 public:
  int lastID = 0;
  std::vector<engine::Ref<::Unit>> units;
  std::vector<engine::Ref<Project::Scripts::Floor::SpawnPoint>> spawnPoints;
};
