/*
 * Sorts the floor's fighters once at Start: all go into units, those active in the hierarchy also
 * into activeUnits, whose size is the count. With four below and one inactive, the count is 3. The
 * signal handlers change only the count, never the lists.
 */
#include "game/units/unit_floor_container.h"

#include "engine/core/game_object.h"
#include "game/units/unit.h"

void UnitFloorContainer::Start() {
  units.clear();
  activeUnits.clear();
  for (Unit* u : GetComponentsInChildren<Unit>(true)) {
    units.emplace_back(u);
    if (u->gameObject().activeInHierarchy()) activeUnits.emplace_back(u);
  }
  currentUnitCount = static_cast<int>(activeUnits.size());
}

void UnitFloorContainer::IncreaseUnit(const OnInstantiateUnit&) { ++currentUnitCount; }
void UnitFloorContainer::DecreaseUnit(const Project::Scripts::DragAndDrop::OnDestroy&) { --currentUnitCount; }

void UnitFloorContainer::Describe(Template::Scripts::DI::Schema<UnitFloorContainer>& s) {
  s.Sub<&UnitFloorContainer::IncreaseUnit>().Sub<&UnitFloorContainer::DecreaseUnit>();
}
