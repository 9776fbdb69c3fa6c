// Numbering of the small building and its doors: who is held, when the kick
// comes, one OnOpenDoor per door, and a kicker that is gone by then.
#include <cmath>

#include "game/scenarios/building_fixture.h"
#include "game/building/citizen.h"
#include "game/building/section_floor_controller.h"
#include "game/building/section_manager_enemy.h"
#include "game/building/floor_manager_player.h"
#include "game/units/unit.h"
#include "game/units/unit_container.h"
#include "engine/core/layers.h"

namespace building_test {
namespace {

// Steps the small building frame by frame and checks the numbers its parts receive, then how a
// door goes from a waiting fighter to one opening. The door tests share a path: Fight raises the
// attack flag and picks the section, Place puts a fighter in the trigger, and Ready or a window
// signal lets the door decide. The outcome is read from the door's flags and from opened and
// openTimes, which the fixture fills as OnOpenDoor arrives. Fight first runs 0.3 s, so the
// handover of numbers at 0.1 s is over before a fighter is placed.
class NumberingTest : public BuildingScene {};

TEST_F(NumberingTest, SectionsFloorsFightersAndCitizensAreNumberedBeforeTheFirstFrame) {
  Frames(1);
  auto* building = Get<SectionManagerEnemy>("Building");
  ASSERT_EQ(building->sections.size(), 2u);
  // Two sections of three floors each give 6 containers.
  EXPECT_EQ(building->unitContainers.size(), 6u);
  for (int s = 0; s < 2; ++s) {
    SectionFloorController& section = *building->sections[static_cast<std::size_t>(s)];
    EXPECT_EQ(section.sectionID, s);
    ASSERT_EQ(section.floors.size(), 3u);
    for (int f = 0; f < 3; ++f) {
      UnitContainer& c = *section.floors[static_cast<std::size_t>(f)];
      EXPECT_EQ(&c.gameObject(), At(FloorPath(s, f))) << "floors are listed bottom first";
      EXPECT_EQ(c.sectionOfFloor, s);
      EXPECT_EQ(c.floorID, f);
      EXPECT_TRUE(c.isEnemyContainer);
    }
    ASSERT_EQ(section.unitsSectionId.size(), 3u);
    for (const auto& u : section.unitsSectionId) EXPECT_EQ(u->sectionOfUnit, s) << u->name();
    ASSERT_EQ(section.citizens.size(), 1u);
    EXPECT_EQ(section.citizens[0]->citizenID, 0) << "each section numbers its own citizens";
  }
  // The saved rescue is keyed by the citizen's place in the whole building.
  EXPECT_EQ(CitizenOf(0, 2)->RescueKey(), "RESCUE0");
  EXPECT_EQ(CitizenOf(1, 1)->RescueKey(), "RESCUE1");

  // 0.1 s in, the floors hand their numbers to their doors and windows.
  RunFor(0.12f);
  for (int s = 0; s < 2; ++s)
    for (int f = 0; f < 3; ++f) {
      SCOPED_TRACE(FloorPath(s, f));
      // Doors and windows alternate like a chessboard: (0,0), (0,2) and (1,1) have a door, while
      // (0,1), (1,0) and (1,2) have a window.
      if ((s + f) % 2 == 0) {
        EXPECT_EQ(Door(s, f)->doorSector, s);
        EXPECT_EQ(Door(s, f)->doorFloor, f);
      } else {
        EXPECT_EQ(Window(s, f)->sectorId, s);
        EXPECT_EQ(Window(s, f)->windowId, f);
      }
    }

  auto* player = Get<FloorManagerPlayer>("PlayerSide");
  ASSERT_EQ(player->floors.size(), 3u);
  for (int f = 0; f < 3; ++f) {
    EXPECT_EQ(player->floors[static_cast<std::size_t>(f)]->floorID, f);
    EXPECT_FALSE(player->floors[static_cast<std::size_t>(f)]->isEnemyContainer);
  }
}

class DoorTest : public BuildingScene {};

TEST_F(DoorTest, TheFirstFighterIsHeldUntilEveryFloorIsReadyThenKicksOnce) {
  DoorController* door = Door(0, 0);
  Fight(0);
  // Only readiness is lacking now: the section is current and the fighter stands at (-0.7, 0.25,
  // 0).
  Place("Fighter A", AtEntrance(0, 0));
  RunFor(1);
  EXPECT_TRUE(door->unitIsInTrigger) << Events();
  EXPECT_TRUE(Move("Fighter A")->isNearOfInteractable) << "held in front of the door";
  EXPECT_FALSE(door->isInteracted()) << "another floor is not ready yet";

  // B stands at (-0.9, 0.25, 0.3) while A is still held, so the door has two fighters to choose
  // from when readiness comes.
  Place("Fighter B", AtEntrance(0, 0) + engine::Vector3(-0.2f, 0, 0.3f));
  Ready(true);
  const double decided = RunUntil([&] { return door->isInteracted(); }, 1);
  ASSERT_TRUE(door->isInteracted()) << Events();
  EXPECT_LE(decided, 3 * kFrame) << "the next physics step with a fighter in the trigger decides";
  // Taken before any further frame, as the delay of the kick is measured from here.
  const double decisionTime = engine.time;
  EXPECT_FALSE(Move("Fighter B")->isNearOfInteractable) << "only the first fighter is held";

  RunFor(door->waitToOpen - 0.1f);
  EXPECT_TRUE(opened.empty()) << Events();
  EXPECT_TRUE(Move("Fighter A")->isNearOfInteractable);
  RunFor(2);
  ASSERT_EQ(opened.size(), 1u) << Events();
  EXPECT_EQ(opened[0].DoorSector, 0);
  EXPECT_EQ(opened[0].DoorFloor, 0);
  // The signal comes 0.1 s after waitToOpen runs out; 2.5 frames, about 0.04 s, allow for stepping
  // in whole frames.
  EXPECT_NEAR(openTimes[0] - decisionTime, door->waitToOpen + 0.1, 2.5 * kFrame) << Events();
  EXPECT_FALSE(Move("Fighter A")->isNearOfInteractable) << "the kicker goes on";
  EXPECT_FALSE(door->GetComponent<engine::BoxCollider>()->enabled()) << "the open doorway reports no one";

  // More fighters in the doorway change nothing.
  Place("Fighter A", AtEntrance(0, 0));
  Place("Fighter B", AtEntrance(0, 0));
  RunFor(5);
  EXPECT_EQ(opened.size(), 1u) << Events();
}

// With the assault's own flags: the opened door sets its room's enemies
// loose and, a moment later, on the layer the fighters search.
TEST_F(DoorTest, TheOpenedDoorReleasesTheEnemiesOfItsRoomOnly) {
  // Neither Fight nor Ready is called here, so the section and the readiness flags are left to the
  // game's own code.
  RunFor(0.3f);
  bus->Fire(OnStartGame{.IsGameStarted = true});
  state->isAttack = true;
  engine::GameObject* enemy = At(FloorPath(0, 0) + "/Enemy A");
  auto* body = enemy->GetComponent<engine::Rigidbody>();
  ASSERT_TRUE(body->isKinematic());
  const int enemyLayer = engine::LayerMask::NameToLayer("Enemy");
  EXPECT_NE(enemy->layer(), enemyLayer) << "no target while its room is shut";
  Place("Fighter A", AtEntrance(0, 0));
  RunUntil([&] { return !opened.empty(); }, Door(0, 0)->waitToOpen + 1);
  ASSERT_EQ(opened.size(), 1u) << Events();
  // The bodies are let go within a frame of the signal, but the layer follows later, hence the
  // separate wait below.
  Frames(1);
  EXPECT_FALSE(body->isKinematic()) << "the room's enemies move and fight";
  RunFor(0.35f);
  EXPECT_EQ(enemy->layer(), enemyLayer) << "and are targets for the fighters";
  RunFor(2);
  EXPECT_EQ(opened.size(), 1u) << Events();
}

TEST_F(DoorTest, ADoorOfASectionThatIsNotCurrentIgnoresFighters) {
  DoorController* door = Door(1, 1);
  Fight(0);
  // With every floor ready, the section alone can be what keeps this door shut.
  Ready(true);
  Place("Fighter C", AtEntrance(1, 1));
  RunFor(5);
  EXPECT_FALSE(door->unitIsInTrigger);
  EXPECT_FALSE(door->isInteracted());
  EXPECT_FALSE(Move("Fighter C")->isNearOfInteractable);
  EXPECT_TRUE(opened.empty()) << Events();

  // Before the fight nobody is counted either.
  state->isAttack = false;
  // The reverse case: the section now matches the door and Fighter C still stands there, but the
  // attack is off.
  attack->globalCurrentSection = 1;
  RunFor(1);
  EXPECT_FALSE(door->unitIsInTrigger);
}

TEST_F(DoorTest, AWindowOpenedInTheSectionLetsTheDoorOpenWithoutReadiness) {
  DoorController* door = Door(0, 2);
  Fight(0);
  Place("Fighter D", AtEntrance(0, 2));
  RunFor(1);
  EXPECT_FALSE(door->isInteracted());
  // Both signals carry the same WindowID, so SectorID alone decides which one counts.
  bus->Fire(IsWindow{.WindowID = 1, .SectorID = 1});
  RunFor(0.5f);
  EXPECT_FALSE(door->isInteracted()) << "a window of another section";
  bus->Fire(IsWindow{.WindowID = 1, .SectorID = 0});
  Frames(2);
  ASSERT_TRUE(door->isInteracted()) << Events();
  RunFor(door->waitToOpen + 0.2f);
  ASSERT_EQ(opened.size(), 1u) << Events();
  EXPECT_EQ(opened[0].DoorFloor, 2);
}

// The remembered fighter may die or fall out of the world before the kick;
// the door then swings open by itself, once.
TEST_F(DoorTest, AKickerThatIsGoneOrDeadLeavesTheDoorToOpenByItself) {
  for (const bool destroyed : {true, false}) {
    SCOPED_TRACE(destroyed ? "kicker destroyed" : "kicker dead");
    // The first pass uses the level from SetUp. Load empties opened, so the count of 1 below
    // belongs to this pass alone, and the door must be looked up again afterwards.
    if (!destroyed) Load();
    DoorController* door = Door(0, 0);
    Fight(0);
    Ready(true);
    Place("Fighter A", AtEntrance(0, 0));
    RunUntil([&] { return door->isInteracted(); }, 1);
    ASSERT_TRUE(door->isInteracted()) << Events();
    // The fighter is lost during the wait, so waitToOpen has to be longer than this second.
    RunFor(1);
    if (destroyed) {
      engine::Destroy(Fighter("Fighter A"));
    } else {
      Fighter("Fighter A")->tag("Dead");
    }
    RunFor(door->waitToOpen + 0.8f);
    ASSERT_EQ(opened.size(), 1u) << Events();
    const float yaw = door->transform().eulerAngles().y;
    // The remainder makes equal angles compare equal: yaw 255 gives 360 and so 0, just as -105
    // does.
    EXPECT_NEAR(std::remainder(yaw + 105.0f, 360.0f), 0, 1) << "the door stands open at " << yaw;
  }
}

TEST_F(DoorTest, ADeadFighterAtTheDoorHandsItsPlaceToTheNext) {
  DoorController* door = Door(0, 0);
  Fight(0);
  Place("Fighter A", AtEntrance(0, 0));
  RunFor(0.5f);
  ASSERT_TRUE(Move("Fighter A")->isNearOfInteractable);
  // Readiness is still off, so the door is undecided when its remembered fighter dies and B can
  // take over the place.
  Fighter("Fighter A")->tag("Dead");
  Place("Fighter A", {-6, 0.2f, 0});
  Place("Fighter B", AtEntrance(0, 0));
  RunFor(0.5f);
  EXPECT_TRUE(Move("Fighter B")->isNearOfInteractable) << "the next fighter is remembered";
  Ready(true);
  RunFor(door->waitToOpen + 0.5f);
  EXPECT_EQ(opened.size(), 1u) << Events();
  EXPECT_FALSE(Move("Fighter B")->isNearOfInteractable);
}

}  // namespace
}  // namespace building_test
