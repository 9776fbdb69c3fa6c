// The assault through the small fight scene: floor flags, the section index,
// the clear-section signal and the restart after a total loss.
#include "game/scenarios/assault_fixture.h"
#include "game/units/unit_animation_controller.h"

namespace assault_test {
namespace {

class AttackFlowTest : public AssaultScene {};

TEST_F(AttackFlowTest, ClearingASectionAdvancesOnceTheFloorsReachTheNextEntrances) {
  StartFight();
  Frames(1);
  EXPECT_TRUE(attack->floorBottomIsUnderAttack);
  EXPECT_TRUE(attack->floorMiddleIsUnderAttack);
  // No top floor in this level: its flags stand as done.
  EXPECT_FALSE(attack->floorTopIsUnderAttack);
  EXPECT_TRUE(attack->interactableTopHasUnit);
  EXPECT_TRUE(attack->citizenRescueStatusTop);
  EXPECT_FALSE(attack->isLastSection);

  Kill(Fighter("Building/Section 0/Floor 0/Enemy A"));
  Kill(Fighter("Building/Section 0/Floor 0/Enemy B"));
  Frames(1);
  EXPECT_TRUE(EnemyFloor(0, 0)->floorHasUnits) << "one enemy still stands on the bottom floor";
  EXPECT_TRUE(attack->floorBottomIsUnderAttack);
  Kill(Fighter("Building/Section 0/Floor 0/Enemy C"));
  Frames(1);
  EXPECT_FALSE(EnemyFloor(0, 0)->floorHasUnits);
  EXPECT_FALSE(attack->floorBottomIsUnderAttack);
  EXPECT_TRUE(attack->citizenRescueStatusBottom) << "no citizen on that floor";
  EXPECT_EQ(attack->globalCurrentSection, 0) << "the middle floor still fights";

  Kill(Fighter("Building/Section 0/Floor 1/Enemy D"));
  Frames(1);
  ASSERT_EQ(attack->globalCurrentSection, 1) << events.Text();
  Frames(1);
  EXPECT_TRUE(attack->isLastSection);
  EXPECT_TRUE(attack->floorBottomIsUnderAttack) << "section 1 has enemies on both floors";
  EXPECT_TRUE(attack->floorMiddleIsUnderAttack);
  EXPECT_FALSE(attack->interactableBottomHasUnit);

  // The fighters reach the new entrances one floor after the other.
  RunFor(1);
  EXPECT_EQ(events.clears, 0) << events.Text();
  Get<WindowController>("Building/Section 1/Floor 0/Window")->unitIsInTrigger = true;
  RunFor(1);
  EXPECT_EQ(events.clears, 0) << "the middle floor has not reached its door\n" << events.Text();
  Get<DoorController>("Building/Section 1/Floor 1/Door")->unitIsInTrigger = true;
  Frames(2);
  EXPECT_EQ(events.clears, 1) << events.Text();
  RunFor(2);
  EXPECT_EQ(events.clears, 1) << "one signal per section\n" << events.Text();
  EXPECT_EQ(attack->globalCurrentSection, 1);

  // The last section taken: the fighters hear of it once, not on every frame.
  Kill(Fighter("Building/Section 1/Floor 0/Enemy E"));
  Kill(Fighter("Building/Section 1/Floor 1/Enemy F"));
  RunFor(2);
  EXPECT_EQ(attack->globalCurrentSection, 1);
  EXPECT_FALSE(attack->floorBottomIsUnderAttack);
  EXPECT_FALSE(attack->floorMiddleIsUnderAttack);
  EXPECT_EQ(events.clears, 2) << events.Text();
  EXPECT_EQ(attack->WaitingClearRoutines(), 0);
}

// The rooms of a section open at their own times: a window may break before
// the section-clear signal moves the fighters on. A fighter that arrives in a
// room already open fights there; one whose room is still shut waits.
TEST_F(AttackFlowTest, AFighterMovedOnToARoomAlreadyOpenFightsThere) {
  // The small scene's fighters have no gate of their own: give them one.
  for (Unit* u : engine.activeScene().FindObjectsOfType<Unit>()) u->gameObject().AddComponent<UnitAnimationController>();
  StartFight();
  Frames(1);
  Unit* bottom = Fighter("PlayerSide/Floor 0/Melee A");
  ASSERT_NE(bottom, nullptr);
  auto* gate = bottom->GetComponent<UnitAnimationController>();
  Unit* middle = nullptr;
  for (Unit* u : engine.activeScene().FindObjectsOfType<Unit>())
    if (u->isPlayerUnit && u->floorID == 1) middle = u;
  ASSERT_NE(middle, nullptr) << "no player fighter on the middle floor";
  auto* middleGate = middle->GetComponent<UnitAnimationController>();
  ASSERT_EQ(bottom->sectionOfUnit, 0);
  bus->Fire(IsWindow{.WindowID = 0, .SectorID = 1});  // section 1's bottom room, before the move
  Frames(1);
  EXPECT_TRUE(gate->block) << "section 0's fighter does not fight in section 1's room";
  bus->Fire(OnFinishClearSection{});
  Frames(1);
  ASSERT_EQ(bottom->sectionOfUnit, 1) << events.Text();
  EXPECT_FALSE(gate->block) << "its room was already open";
  EXPECT_TRUE(middleGate->block) << "the middle floor's room of section 1 is still shut";
  bus->Fire(OnOpenDoor{.DoorSector = 1, .DoorFloor = 1});
  Frames(1);
  EXPECT_FALSE(middleGate->block);
}

TEST_F(AttackFlowTest, ALevelWithoutMiddleFloorNeverFightsThere) {
  attack->floor2 = false;
  StartFight();
  Frames(1);
  EXPECT_TRUE(attack->floorBottomIsUnderAttack);
  EXPECT_FALSE(attack->floorMiddleIsUnderAttack) << "enemies and fighters stand there, but the level has no such floor";
  EXPECT_TRUE(attack->interactableMiddleHasUnit);
  EXPECT_TRUE(attack->citizenRescueStatusMiddle);

  for (const char* e : {"Enemy A", "Enemy B", "Enemy C"}) Kill(Fighter(std::string("Building/Section 0/Floor 0/") + e));
  Frames(1);
  EXPECT_EQ(attack->globalCurrentSection, 1) << "Enemy D on the middle floor does not hold the assault\n"
                                             << events.Text();
}

TEST_F(AttackFlowTest, AFloorWhosePlayerFightersAreGoneIsReadyAndClear) {
  StartFight();
  Frames(1);
  // The top player floor has fighters on a floor where the section has an
  // enemy: once they are dead the floor no longer holds the section.
  for (const char* p : {"Melee C", "Shooter B"}) Kill(Fighter(std::string("PlayerSide/Floor 1/") + p));
  Frames(1);
  EXPECT_FALSE(Get<UnitContainer>("PlayerSide/Floor 1")->floorHasUnits);
  EXPECT_FALSE(attack->floorMiddleIsUnderAttack);
  EXPECT_TRUE(attack->interactableMiddleHasUnit);
  EXPECT_TRUE(attack->citizenRescueStatusMiddle);
  for (const char* e : {"Enemy A", "Enemy B", "Enemy C"}) Kill(Fighter(std::string("Building/Section 0/Floor 0/") + e));
  Frames(2);
  EXPECT_EQ(attack->globalCurrentSection, 1) << events.Text();
}

TEST_F(AttackFlowTest, RestartComesTwoAndAHalfSecondsAfterTheLastPlayerDeath) {
  // Never on the board, whatever the wait.
  RunFor(4);
  EXPECT_EQ(events.restarts, 0);
  // The referee's own reload signal follows the loss after winDelay; held
  // back here so only the attack controller's restart is counted.
  state->winDelay = 20;

  StartFight();
  RunFor(0.5f);
  const std::vector<std::string> players = {"PlayerSide/Floor 0/Melee A", "PlayerSide/Floor 0/Melee B",
                                            "PlayerSide/Floor 0/Shooter A", "PlayerSide/Floor 1/Melee C"};
  for (const auto& p : players) Kill(Fighter(p));
  RunFor(3);
  EXPECT_EQ(events.restarts, 0) << "one fighter still stands\n" << events.Text();

  Kill(Fighter("PlayerSide/Floor 1/Shooter B"));
  const double lastDeath = engine.time;
  RunFor(2.4f);
  EXPECT_EQ(events.restarts, 0) << events.Text();
  RunFor(0.2f);
  ASSERT_EQ(events.restarts, 1) << events.Text();
  EXPECT_NEAR(events.restartTime - lastDeath, 2.5, 1.5 * kFrame);
  EXPECT_NE(events.Text().find("OnMoveCameraOnStart(false)"), std::string::npos);
  RunFor(3);
  EXPECT_EQ(events.restarts, 1);
}

TEST_F(AttackFlowTest, AWonLevelIsNotRestartedByLaterDeaths) {
  StartFight();
  RunFor(0.5f);
  state->isWin = true;
  for (const char* p : {"Floor 0/Melee A", "Floor 0/Melee B", "Floor 0/Shooter A", "Floor 1/Melee C", "Floor 1/Shooter B"})
    Kill(Fighter(std::string("PlayerSide/") + p));
  RunFor(4);
  EXPECT_EQ(events.restarts, 0) << events.Text();
}

TEST_F(AttackFlowTest, AFighterThatFallsOutCountsAsGone) {
  StartFight();
  RunFor(0.5f);
  for (const char* p : {"Floor 0/Melee A", "Floor 0/Melee B", "Floor 0/Shooter A", "Floor 1/Melee C"})
    Kill(Fighter(std::string("PlayerSide/") + p));
  // The last one leaves the world without a death signal.
  engine::Destroy(At("PlayerSide/Floor 1/Shooter B"));
  Frames(2);
  EXPECT_FALSE(Get<UnitContainer>("PlayerSide/Floor 1")->floorHasUnits);
  EXPECT_EQ(attack->AllPlayerUnits(), 0);
  RunFor(2.6f);
  EXPECT_EQ(events.restarts, 1) << events.Text();
}

}  // namespace
}  // namespace assault_test
