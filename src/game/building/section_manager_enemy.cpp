#include "game/building/section_manager_enemy.h"

#include "game/building/section_floor_controller.h"
#include "game/units/unit_container.h"

void SectionManagerEnemy::Describe(Template::Scripts::DI::Schema<SectionManagerEnemy>& s) {
  s.Field("sections", &SectionManagerEnemy::sections).Field("unitContainers", &SectionManagerEnemy::unitContainers);
}
