/*
 * Rebuilds the list of floor containers from the children at start and gives each its position
 * there as floorID.
 */
#include "game/building/floor_manager_player.h"

#include "game/units/unit_container.h"

void FloorManagerPlayer::Start() {
  floors.clear();
  int n = 0;
  for (UnitContainer* c : GetComponentsInChildren<UnitContainer>()) {
    c->floorID = n++;
    floors.emplace_back(c);
  }
}

void FloorManagerPlayer::Describe(engine::Schema<FloorManagerPlayer>& s) {
  s.Field("floors", &FloorManagerPlayer::floors);
}
