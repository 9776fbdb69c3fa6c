// Windows of the small building: the opening timer, IsWindow once, the glass
// becoming a target 0.2 s later, and the break.
#include "game/scenarios/building_fixture.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/layers.h"
#include "game/units/health_system.h"

namespace building_test {
namespace {

class WindowTest : public BuildingScene {
 protected:
  HealthSystem* Glass(int section, int floor) {
    return Get<HealthSystem>(FloorPath(section, floor) + "/Window/Glass");
  }
  // A blow on the pane as the fighters' combat deals it.
  void Hit(HealthSystem* glass, int damage) { glass->DecreaseHP(damage, false); }
};

TEST_F(WindowTest, AReadyFloorOpensTheWindowOnceOneSecondAfterTheFirstFighterThenTheGlassIsATarget) {
  WindowController* window = Window(0, 1);
  HealthSystem* glass = Glass(0, 1);
  Fight(0);
  EXPECT_FALSE(window->GlassIsTarget()) << "no target before the window opens";
  EXPECT_EQ(glass->gameObject().layer(), engine::LayerMask::NameToLayer("TransparentFX"));
  Ready(true);
  Place("Fighter C", AtEntrance(0, 1));
  RunUntil([&] { return window->unitIsInTrigger; }, 0.5f);
  ASSERT_TRUE(window->unitIsInTrigger) << Events();
  const double reached = engine.time;  // the first qualifying physics step
  EXPECT_TRUE(Move("Fighter C")->isNearOfInteractable) << "held in front of the glass";

  RunUntil([&] { return !windows.empty(); }, 3);
  ASSERT_EQ(windows.size(), 1u) << Events();
  EXPECT_EQ(windows[0].SectorID, 0);
  EXPECT_EQ(windows[0].WindowID, 1) << "the window's number is its floor";
  EXPECT_NEAR(windowTimes[0] - reached, 1.0, 2.5 * kFrame) << Events();
  EXPECT_TRUE(window->isOpen());
  EXPECT_FALSE(window->GetComponent<engine::BoxCollider>()->enabled());
  EXPECT_FALSE(Move("Fighter C")->isNearOfInteractable) << "released to smash the glass";

  RunFor(0.2f - 2 * kFrame);
  EXPECT_FALSE(window->GlassIsTarget()) << "never earlier than 0.2 s after opening";
  RunFor(3 * kFrame);
  EXPECT_TRUE(window->GlassIsTarget());
  EXPECT_EQ(glass->gameObject().tag(), "EnemyUnit");
  EXPECT_EQ(glass->gameObject().layer(), engine::LayerMask::NameToLayer("Enemy"));

  RunFor(3);
  EXPECT_EQ(windows.size(), 1u) << "a fighter standing on fires no second signal\n" << Events();

  Hit(glass, 2);
  Frames(2);
  EXPECT_FALSE(window->isBroken()) << "one hit point left";
  engine::Audio::RecordPlayed(true);
  Hit(glass, 2);
  EXPECT_FALSE(glass->gameObject().activeSelf()) << "the pane is gone";
  Frames(2);
  EXPECT_TRUE(window->isBroken());
  // The breaking blow is heard from beside the pane (the pane itself is switched off), then the glass.
  const std::string floor = FloorPath(0, 1) + "/";
  std::string heard;
  for (const auto& p : engine::Audio::TakePlayed())
    heard += (heard.empty() ? "" : ", ") + p.clip->name() + " from " +
             (p.source.rfind(floor, 0) == 0 ? p.source.substr(floor.size()) : p.source);
  engine::Audio::RecordPlayed(false);
  EXPECT_EQ(heard, "meleeHit from Window/GlassHit, glass from Window");
}

TEST_F(WindowTest, AWindowOfASectionThatIsNotCurrentNeitherHoldsNorCounts) {
  WindowController* window = Window(1, 0);
  Fight(0);
  Ready(true);
  Place("Fighter A", AtEntrance(1, 0));
  RunFor(3);
  EXPECT_FALSE(window->unitIsInTrigger);
  EXPECT_FALSE(Move("Fighter A")->isNearOfInteractable);
  EXPECT_TRUE(windows.empty()) << Events();
  EXPECT_FALSE(window->GlassIsTarget());
}

TEST_F(WindowTest, ADoorOpeningReleasesEveryWindowsFighterAndFreesOnlyItsSectionsGlass) {
  Fight(0);
  Place("Fighter C", AtEntrance(0, 1));
  RunFor(0.5f);
  ASSERT_TRUE(Move("Fighter C")->isNearOfInteractable);
  bus->Fire(OnOpenDoor{.DoorSector = 1, .DoorFloor = 1});
  // Released at once (a fighter still in the trigger is held again by the
  // next physics step while its window stays shut).
  EXPECT_FALSE(Move("Fighter C")->isNearOfInteractable) << "any door releases the held fighter";
  RunFor(0.2f - 2 * kFrame);
  EXPECT_FALSE(Window(1, 0)->GlassIsTarget());
  RunFor(3 * kFrame);
  EXPECT_TRUE(Window(1, 0)->GlassIsTarget());
  EXPECT_TRUE(Window(1, 2)->GlassIsTarget());
  EXPECT_FALSE(Window(0, 1)->GlassIsTarget()) << "a door of another section";

  // With its section's door open the window needs no readiness: the next
  // fighter in it starts the timer.
  bus->Fire(OnOpenDoor{.DoorSector = 0, .DoorFloor = 0});
  RunFor(0.3f);
  EXPECT_TRUE(Window(0, 1)->GlassIsTarget());
  RunFor(2);
  ASSERT_EQ(windows.size(), 1u) << Events();
  EXPECT_EQ(windows[0].SectorID, 0);
}

TEST_F(WindowTest, OnlyAPaneCountedAsAnEnemyIsTakenOffTheCountOnce) {
  RunFor(0.3f);
  state->remainingEnemies = 6;
  bus->Fire(OnGameStateControllerStart{});
  EXPECT_EQ(state->remainingEnemies, 6) << "no pane is a target at the count";
  Glass(0, 1)->gameObject().tag("EnemyUnit");
  bus->Fire(OnGameStateControllerStart{});
  bus->Fire(OnGameStateControllerStart{});
  EXPECT_EQ(state->remainingEnemies, 5);
}

}  // namespace
}  // namespace building_test
