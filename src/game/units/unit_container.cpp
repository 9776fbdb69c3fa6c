/*
 * Keeps one floor's fighters, count and occupancy flag. Start finds the citizen, door and window
 * and passes the floor's numbers on to the opening; the fight signal takes the fighters afresh and
 * stamps them with the floor. After that an enemy floor counts down by death signals, while a
 * player floor recounts the living, also when a fighter disappears without a signal.
 */
#include "game/units/unit_container.h"

#include "engine/core/log.h"
#include "game/building/citizen.h"
#include "game/building/door_controller.h"
#include "game/building/window_controller.h"
#include "game/units/unit.h"

namespace {
std::vector<engine::Ref<Unit>> UnitsBelow(const engine::Component& c) {
  std::vector<engine::Ref<Unit>> out;
  for (Unit* u : c.GetComponentsInChildren<Unit>()) out.emplace_back(u);
  return out;
}
}  // namespace

void UnitContainer::Start() { StartCoroutine(StartRoutine()); }

engine::Routine UnitContainer::StartRoutine() {
  citizen = GetComponentInChildren<Citizen>();
  floorHasCitizen = static_cast<bool>(citizen);
  units = UnitsBelow(*this);
  // By then the building's managers have numbered the container.
  co_await engine::WaitForSeconds(0.1f);
  door = GetComponentInChildren<DoorController>();
  window = GetComponentInChildren<WindowController>();
  // The door takes precedence: a floor with both leaves the window unnumbered. These numbers must
  // equal those of the fighters, which compare them when the opening signals.
  if (door) {
    door->doorSector = sectionOfFloor;
    door->doorFloor = floorID;
  } else if (window) {
    window->windowId = floorID;
    window->sectorId = sectionOfFloor;
  }
}

// The list is rebuilt because fighters may have come, gone or moved since Start. The floorID given
// here is what later death, door and window signals are matched by.
void UnitContainer::OnStartAttack(const OnStartGame&) {
  currentUnitCount = 0;
  units = UnitsBelow(*this);
  for (const auto& u : units) {
    ++currentUnitCount;
    u->floorID = floorID;
  }
  if (currentUnitCount > 0) floorHasUnits = true;
  _fightStarted = true;
}

// Goes by hp, so a dead fighter whose object still hangs below the container is not counted.
int UnitContainer::CountLiving() const {
  int living = 0;
  for (Unit* u : GetComponentsInChildren<Unit>())
    if (u->hp > 0) ++living;
  return living;
}

// An enemy floor of 3 goes 2, 1, 0 and then loses floorHasUnits. A player floor recounts instead
// of subtracting, so a death that Update has already accounted for is not taken off twice.
void UnitContainer::OnUnitDie(const ::OnUnitDie& signal) {
  if (isEnemyContainer) {
    if (!signal.IsEnemyUnit || signal.SectorID != sectionOfFloor || signal.FloorID != floorID) return;
    if (--currentUnitCount <= 0) floorHasUnits = false;
    return;
  }
  // A player's death signal carries section 0 whatever its section: only the floor counts.
  if (!signal.IsPlayerUnit || signal.FloorID != floorID) return;
  currentUnitCount = CountLiving();
  if (currentUnitCount <= 0) floorHasUnits = false;
}

void UnitContainer::Update() {
  if (isEnemyContainer || !_fightStarted || !floorHasUnits) return;
  bool vanished = false;
  for (const auto& u : units)
    if (!u) vanished = true;
  if (!vanished) return;
  // Dropping the dead refs keeps one loss from causing a recount on every later frame.
  std::erase_if(units, [](const engine::Ref<Unit>& u) { return !u; });
  currentUnitCount = CountLiving();
  if (currentUnitCount <= 0) floorHasUnits = false;
}

void UnitContainer::Describe(Template::Scripts::DI::Schema<UnitContainer>& s) {
  s.Field("citizen", &UnitContainer::citizen)
      .Field("door", &UnitContainer::door)
      .Field("window", &UnitContainer::window)
      .Field("sectionOfFloor", &UnitContainer::sectionOfFloor)
      .Field("floorID", &UnitContainer::floorID)
      .Field("isEnemyContainer", &UnitContainer::isEnemyContainer)
      .In(&UnitContainer::_signal)
      .Sub<&UnitContainer::OnStartAttack>()
      .Sub<&UnitContainer::OnUnitDie>();
}
