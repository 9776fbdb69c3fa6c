/*
 * Collects a section's floors, fighters and citizens from its children at start and stamps numbers
 * on them. Fighters and floors receive sectionID, so it has to be set before Start runs; floors
 * and citizens are also counted from 0 in child order.
 */
#include "game/building/section_floor_controller.h"

#include "game/building/citizen.h"
#include "game/units/unit.h"
#include "game/units/unit_container.h"

void SectionFloorController::Start() {
  // The lists are described fields too, but whatever content put there is replaced.
  floors.clear();
  for (UnitContainer* c : GetComponentsInChildren<UnitContainer>()) floors.emplace_back(c);
  unitsSectionId.clear();
  for (Unit* u : GetComponentsInChildren<Unit>()) unitsSectionId.emplace_back(u);
  citizens.clear();
  for (Citizen* c : GetComponentsInChildren<Citizen>()) citizens.emplace_back(c);

  int n = 0;
  for (const auto& c : citizens) c->citizenID = n++;
  for (const auto& u : unitsSectionId) u->sectionOfUnit = sectionID;
  n = 0;
  // With three floors, floorID becomes 0, 1, 2.
  for (const auto& floor : floors) {
    floor->sectionOfFloor = sectionID;
    floor->floorID = n;
    // Every citizen ends with the section's last floor; only OnRescue carries it.
    for (const auto& c : citizens) c->citizenFloor = n;
    ++n;
  }
}

void SectionFloorController::Describe(Template::Scripts::DI::Schema<SectionFloorController>& s) {
  s.Field("floors", &SectionFloorController::floors)
      .Field("unitsSectionId", &SectionFloorController::unitsSectionId)
      .Field("citizens", &SectionFloorController::citizens)
      .Field("sectionID", &SectionFloorController::sectionID);
}
