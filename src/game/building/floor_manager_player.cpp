#include "game/building/floor_manager_player.h"

#include "game/units/unit_container.h"

void FloorManagerPlayer::Describe(engine::Schema<FloorManagerPlayer>& s) {
  s.Field("floors", &FloorManagerPlayer::floors);
}
