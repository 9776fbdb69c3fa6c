#include "game/units/unit_container.h"

#include "game/building/citizen.h"
#include "game/building/door_controller.h"
#include "game/building/window_controller.h"
#include "game/units/unit.h"

engine::Routine UnitContainer::StartRoutine() { co_return; }

void UnitContainer::Describe(Template::Scripts::DI::Schema<UnitContainer>& s) {
  s.Field("citizen", &UnitContainer::citizen)
      .Field("door", &UnitContainer::door)
      .Field("window", &UnitContainer::window)
      .Field("sectionOfFloor", &UnitContainer::sectionOfFloor)
      .Field("floorID", &UnitContainer::floorID)
      .Field("isEnemyContainer", &UnitContainer::isEnemyContainer)
      .In(&UnitContainer::_signal)
      .Sub(&UnitContainer::OnStartAttack)
      .Sub(&UnitContainer::OnUnitDie);
}
