#include "game/units/unit_floor_container.h"

#include "game/units/unit.h"

void UnitFloorContainer::Describe(Template::Scripts::DI::Schema<UnitFloorContainer>& s) {
  s.Sub(&UnitFloorContainer::IncreaseUnit).Sub(&UnitFloorContainer::DecreaseUnit);
}
