#include "game/building/section_manager_enemy.h"

#include "game/building/citizen.h"
#include "game/building/section_floor_controller.h"
#include "game/units/unit_container.h"

void SectionManagerEnemy::NumberSections() {
  for (std::size_t i = 0; i < sections.size(); ++i)
    if (sections[i]) sections[i]->sectionID = static_cast<int>(i);
}

void SectionManagerEnemy::Start() {
  sections.clear();
  for (SectionFloorController* s : GetComponentsInChildren<SectionFloorController>()) sections.emplace_back(s);
  unitContainers.clear();
  for (UnitContainer* c : GetComponentsInChildren<UnitContainer>()) {
    c->isEnemyContainer = true;
    unitContainers.emplace_back(c);
  }
  // Citizens of different sections share their number within the section;
  // their saved rescue is keyed by their place in the whole building instead,
  // which is the same number for the first section's citizens.
  int n = 0;
  for (Citizen* c : GetComponentsInChildren<Citizen>()) c->saveIndex = n++;
}

void SectionManagerEnemy::Describe(Template::Scripts::DI::Schema<SectionManagerEnemy>& s) {
  s.Field("sections", &SectionManagerEnemy::sections).Field("unitContainers", &SectionManagerEnemy::unitContainers);
}
