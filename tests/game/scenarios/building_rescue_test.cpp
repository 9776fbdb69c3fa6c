// Citizens of the small building: held until no floor fights, rescued once,
// the rescue saved per citizen and kept through a replay.
#include "game/scenarios/building_fixture.h"
#include "game/building/building_saves.h"
#include "game/building/dialogue_controller.h"
#include "game/hud/flying_text.h"

namespace building_test {
namespace {

class RescueTest : public BuildingScene {
 protected:
  FlyingText* RewardOf(Citizen* c) { return c->flyingText.get(); }
};

TEST_F(RescueTest, ACitizenIsFreedOnlyOnceNoFloorFightsAndTheRescueIsKept) {
  Citizen* citizen = CitizenOf(0, 2);
  Fight(0);
  const int before = money->PlayerMoney();
  attack->floorBottomIsUnderAttack = true;
  Place("Fighter D", AtCitizen(0, 2));
  RunFor(0.5f);
  EXPECT_EQ(rescues, 1) << Events();
  EXPECT_TRUE(Move("Fighter D")->isNearOfInteractable) << "the fighter waits by the citizen";
  EXPECT_FALSE(citizen->isRescued);
  Place("Fighter C", AtCitizen(0, 2) + engine::Vector3(0.3f, 0, 0.2f));
  RunFor(1);
  EXPECT_EQ(rescues, 1) << "a second fighter begins no second rescue\n" << Events();
  EXPECT_FALSE(citizen->isRescued) << "a floor still fights";
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("RESCUE0"));
  ASSERT_NE(RewardOf(citizen), nullptr);
  EXPECT_FALSE(RewardOf(citizen)->gameObject().activeSelf()) << "no reward on contact";
  EXPECT_EQ(money->PlayerMoney(), before);

  attack->floorBottomIsUnderAttack = false;
  Frames(2);
  EXPECT_TRUE(citizen->isRescued);
  EXPECT_EQ(citizen->rescueStatus, 1);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("RESCUE0", 0), 1);
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("RESCUE1")) << "the other section's citizen is not freed";
  EXPECT_FALSE(At(FloorPath(0, 2) + "/Citizen/Model/Rope")->activeSelf());
  EXPECT_TRUE(At(FloorPath(0, 2) + "/Citizen/Model/Hand Left")->activeSelf());
  FlyingText* reward = RewardOf(citizen);
  ASSERT_NE(reward, nullptr);
  EXPECT_TRUE(reward->gameObject().activeSelf());
  EXPECT_EQ(reward->countOfMoney, citizen->reward);
  EXPECT_EQ(money->PlayerMoney(), before + citizen->reward) << "the reward is credited at the rescue";
  RunFor(2);
  EXPECT_EQ(rescues, 1) << Events();
  EXPECT_EQ(money->PlayerMoney(), before + citizen->reward);
  const int kept = money->PlayerMoney();

  // The replay: the citizen is hidden 0.1 s in and begins no rescue.
  Load();
  Frames(1);
  EXPECT_TRUE(At(FloorPath(0, 2) + "/Citizen")->activeSelf());
  RunFor(0.12f);
  EXPECT_FALSE(At(FloorPath(0, 2) + "/Citizen")->activeSelf());
  EXPECT_TRUE(CitizenOf(1, 1)->gameObject().activeSelf()) << "citizens of other sections keep their own state";
  Fight(0);
  Place("Fighter D", AtCitizen(0, 2));
  RunFor(1);
  EXPECT_EQ(rescues, 0) << Events();
  EXPECT_EQ(money->PlayerMoney(), kept) << "no reward again";
}

// Two sections' first citizens share their number; their saves must not.
TEST_F(RescueTest, CitizensOfDifferentSectionsKeepTheirOwnRescue) {
  Fight(1);
  Place("Fighter C", AtCitizen(1, 1));
  RunFor(0.5f);
  ASSERT_TRUE(CitizenOf(1, 1)->isRescued) << Events();
  EXPECT_EQ(engine::PlayerPrefs::GetInt("RESCUE1", 0), 1);
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("RESCUE0"));
  Load();
  RunFor(0.2f);
  EXPECT_TRUE(At(FloorPath(0, 2) + "/Citizen")->activeSelf()) << "the first section's citizen is still held";
  EXPECT_FALSE(At(FloorPath(1, 1) + "/Citizen")->activeSelf());

  // A save from before: "RESCUE0" was the first section's citizen, and still is.
  BuildingSaves::ClearLevelKeys();
  engine::PlayerPrefs::SetInt("RESCUE0", 1);
  Load();
  RunFor(0.2f);
  EXPECT_FALSE(At(FloorPath(0, 2) + "/Citizen")->activeSelf());
  EXPECT_TRUE(At(FloorPath(1, 1) + "/Citizen")->activeSelf());
}

}  // namespace
}  // namespace building_test

namespace building_test {
namespace {

// The citizen speaks when the camera turns to it, under the grouping as it
// stands: the bottom floor's rescue counts only unrescued in the last
// section, the middle's and the top's on their own.
TEST_F(RescueTest, TheCitizenSpeaksOnItsCueUnderTheFloorsConditions) {
  struct Case {
    bool rescued, last, bottom, middle, top, speaks;
  };
  const Case cases[] = {
      {false, false, false, false, false, false}, {false, true, true, false, false, true},
      {false, false, true, false, false, false},  {true, true, true, false, false, false},
      {true, false, false, true, false, true},    {true, false, false, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "rescued " << c.rescued << ", last section " << c.last << ", bottom "
                                      << c.bottom << ", middle " << c.middle << ", top " << c.top);
    Load();
    Frames(1);
    Citizen* citizen = CitizenOf(1, 1);
    citizen->isRescued = c.rescued;
    attack->isLastSection = c.last;
    attack->citizenRescueStatusBottomReal = c.bottom;
    attack->citizenRescueStatusMiddleReal = c.middle;
    attack->citizenRescueStatusTopReal = c.top;
    bus->Fire(OnShowCitizenDialogue{});
    EXPECT_EQ(citizen->GetComponent<DialogueController>()->dialogueShowed(), c.speaks);
  }
}

}  // namespace
}  // namespace building_test
