#include "game/building/section_floor_controller.h"

#include "game/building/citizen.h"
#include "game/units/unit.h"
#include "game/units/unit_container.h"

void SectionFloorController::Describe(Template::Scripts::DI::Schema<SectionFloorController>& s) {
  s.Field("floors", &SectionFloorController::floors)
      .Field("unitsSectionId", &SectionFloorController::unitsSectionId)
      .Field("citizens", &SectionFloorController::citizens)
      .Field("sectionID", &SectionFloorController::sectionID);
}
