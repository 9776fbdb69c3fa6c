// A level from the fight button to its end: the win screen and its reward,
// the win screen's buttons, a loss and its reload, the progress bar, the
// camera's section moves and the sound and haptics switches.
#include "game/scenarios/flow_fixture.h"

#include "engine/animation/animator.h"
#include "engine/physics/physics.h"
#include "engine/platform/browser.h"
#include "engine/platform/player_prefs.h"
#include "game/levels/scene_progression.h"
#include "game/units/attack_controller.h"

namespace flow_test {
namespace {

using Template::Scripts::Levels::SceneProgression;

// Stands in for the browser: each requested address is kept in order and reported as opened, so a
// tap on a link can be checked by what it asked for.
struct OpenedUrls : engine::UrlOpener {
  bool Open(const std::string& url) override {
    urls.push_back(url);
    return true;
  }
  std::vector<std::string> urls;
};

TEST_F(LevelFlow, AWinShowsTheWinScreenOneFrameAfterTheDelayAndPaysTheRewardOnce) {
  // Start values the rest is measured against: six enemies, five fighters of the player and no
  // money, so the balance after the win is the reward alone.
  StartFight();
  EXPECT_TRUE(state->isAttack);
  EXPECT_EQ(state->remainingEnemies, 6);
  EXPECT_EQ(state->remainingPlayerUnits, 5);
  EXPECT_EQ(hud.money->text, "0");
  EXPECT_EQ(Named("HUD/TopBar/Level")->GetComponent<engine::Text>()->text, "LEVEL 1");
  KillEnemies();
  const double won = engine.time;
  ASSERT_TRUE(state->isWin) << Board();
  // The 6 is only the limit of the wait. The exact moment is checked below from the clock reading
  // taken at the win.
  ASSERT_TRUE(RunUntil([&] { return hud.winScreen->activeSelf(); }, 6)) << Board();
  // Waits tick at the end of a frame: one frame after winDelay has passed.
  EXPECT_NEAR(engine.time - won, state->winDelay + kFrame, kFrame * 1.01) << Board();
  // Level 1's reward: build index 1 times the shipped start reward.
  const int reward = money->shopConfig->StartReward;
  ASSERT_GT(reward, 0);
  EXPECT_EQ(money->PlayerMoney(), reward) << "build index 1 times the start reward";
  EXPECT_EQ(engine::PlayerPrefs::GetInt("PlayerMoney"), reward);
  EXPECT_EQ(hud.reward->text, std::to_string(reward));
  EXPECT_EQ(hud.money->text, std::to_string(reward));
  // The screen is active before it has finished appearing. A second later the panel must have its
  // full scale of 1 and the background its full alpha.
  RunFor(1);
  auto* panel = hud.winScreen->transform().Find("CollectPanel");
  EXPECT_NEAR(panel->localScale().x, 1, 1e-4);
  EXPECT_NEAR(hud.winScreen->transform().Find("Background")->gameObject().GetComponent<engine::Image>()->alpha(), 1,
              1e-4);
  // Later deaths start no second finish and no second payment.
  bus->Fire(OnUnitDie{.IsEnemyUnit = true});
  // Gives a second finish time to show itself as more money, a restart signal or another load. The
  // first load of the scene already counts, so loads stays at 1.
  RunFor(5);
  EXPECT_EQ(money->PlayerMoney(), reward) << Board();
  EXPECT_EQ(events->restarts, 0) << Board();
  EXPECT_EQ(loads, 1);
}

TEST_F(LevelFlow, AfterARescueTheWinScreenComesOneAndAHalfSecondsLater) {
  StartFight();
  // The rescue is signalled before the last enemy dies, so it is already known when the win sets
  // its delay.
  bus->Fire(OnRescue{});
  KillEnemies();
  const double won = engine.time;
  // The limit is 8 here instead of 6, because the expected delay is 1.5 seconds longer.
  ASSERT_TRUE(RunUntil([&] { return hud.winScreen->activeSelf(); }, 8)) << Board();
  EXPECT_NEAR(engine.time - won, state->winDelay + 1.5, kFrame * 1.01) << Board();
}

TEST_F(LevelFlow, AWinFollowedByTheLastFightersDeathStaysWon) {
  StartFight();
  KillEnemies();
  RunFor(1);
  // The order is the point: the win stands for a second before the player's side is emptied, and
  // the first outcome must hold against the later one.
  KillPlayers();
  RunFor(8);
  EXPECT_TRUE(hud.winScreen->activeSelf()) << Board();
  EXPECT_EQ(money->PlayerMoney(), money->shopConfig->StartReward);
  EXPECT_EQ(events->restarts, 0) << "no reload of a won level\n" << Board();
  EXPECT_EQ(loads, 1);
  // A won level must not be reported as failed either, even though no fighter is left.
  EXPECT_EQ(Lines("level_failed"), 0);
}

TEST_F(LevelFlow, TheNextLevelButtonMovesOnAndClearsTheLevelsKeysWhileReplayKeepsThem) {
  // The keys are written by hand, three of one kind and ten of the other, so both the replay and
  // the next level have something to keep or to clear.
  for (int i = 0; i < 3; ++i) engine::PlayerPrefs::SetInt("RESCUE" + std::to_string(i), 1);
  for (int i = 0; i < 10; ++i) engine::PlayerPrefs::SetInt("TAKE_STATUS" + std::to_string(i), 1);
  StartFight();
  KillEnemies();
  ASSERT_TRUE(RunUntil([&] { return hud.winScreen->activeSelf(); }, 6)) << Board();

  RunFor(1);  // the panel has bounced in
  Tap("WinScreen/Win/CollectPanel/Replay");
  // The first load counts as 1, so the replay makes it 2, and the build index shows that it is the
  // same level.
  ASSERT_EQ(loads, 2) << Board();
  EXPECT_EQ(engine.activeScene().buildIndex(), 1);
  // One key of each kind, the first RESCUE and the last TAKE_STATUS, is enough to show that a
  // replay leaves them alone.
  EXPECT_TRUE(engine::PlayerPrefs::HasKey("RESCUE0"));
  EXPECT_TRUE(engine::PlayerPrefs::HasKey("TAKE_STATUS9"));
  // The load has replaced the scene, so the fixture must take its pointers again before hud, state
  // or money are used.
  Attach();
  // The count reads 1 after a replay and 2 after the next-level button below: replaying a won
  // level does not move the progress on.
  EXPECT_EQ(engine.activeScene().FindObjectOfType<SceneProgression>()->TotalFinishedScenes(), 1);

  StartFight();
  KillEnemies();
  ASSERT_TRUE(RunUntil([&] { return hud.winScreen->activeSelf(); }, 6)) << Board();
  const int reward = money->shopConfig->StartReward;
  EXPECT_EQ(money->PlayerMoney(), 2 * reward) << "the replayed win pays again";
  RunFor(1);
  Tap("WinScreen/Win/CollectPanel/Next");
  // Every index is checked this time, since one key left over would carry this level's state into
  // the next.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(engine::PlayerPrefs::HasKey("RESCUE" + std::to_string(i)));
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(engine::PlayerPrefs::HasKey("TAKE_STATUS" + std::to_string(i)));
  ASSERT_EQ(loads, 3) << Board();
  EXPECT_EQ(engine.activeScene().buildIndex(), 2);
  Attach();
  auto* progression = engine.activeScene().FindObjectOfType<SceneProgression>();
  EXPECT_EQ(progression->TotalFinishedScenes(), 2);
  EXPECT_EQ(progression->CurrentScene(), 2);
  EXPECT_EQ(money->PlayerMoney(), 2 * reward) << "money passes to the next level";
}

// A fight where nothing changes any more (a fighter stuck where it can
// neither strike nor pass) is lost after the controller's stalemate time,
// counted from the last change: the level starts again instead of hanging.
TEST_F(LevelFlow, AFightWhereNothingChangesIsLostAfterTheStalemateTime) {
  auto* attack = engine.activeScene().FindObjectOfType<AttackController>();
  ASSERT_NE(attack, nullptr);
  const float stalemate = attack->stalemateSeconds;
  // The waits below are cut short by up to 3 seconds, so the stalemate time has to be clearly
  // longer than that for them to mean anything.
  ASSERT_GT(stalemate, 5);
  StartFight();
  // Every fighter held where it stands and its strikes stopped: nothing
  // changes any more, as with fighters stuck at an entrance they cannot pass.
  for (Unit* u : engine.activeScene().FindObjectsOfType<Unit>()) {
    // A kinematic body is not moved by forces or collisions, so nobody is pushed into a new
    // position that could count as a change.
    for (auto* rb : u->GetComponentsInChildren<engine::Rigidbody>()) rb->isKinematic(true);
    for (auto* a : u->GetComponentsInChildren<engine::Animator>()) a->enabled(false);
  }
  // With a stalemate time of 20, this runs 17 seconds, kills one enemy and runs 19 more. That is
  // 36 seconds without a restart, which is only possible if the kill began the count anew. The
  // loss is then due within the next 3.
  RunFor(stalemate - 3);
  Kill("Building/Section 0/Floor 0/Enemy A");  // a change: the count starts again
  RunFor(stalemate - 1);
  EXPECT_EQ(events->restarts, 0) << Board();
  ASSERT_TRUE(RunUntil([&] { return events->restarts > 0; }, 3)) << Board();
  ASSERT_TRUE(RunUntil([&] { return loads == 2; }, 4)) << Board();
  EXPECT_EQ(Lines("level_failed"), 1);
}

TEST_F(LevelFlow, ALossReloadsTheLevelTwoPointOneSecondsAfterTheBoardCameraReturns) {
  StartFight();
  // The camera priorities are read one frame after the start, when the fight camera has taken over
  // from the board camera.
  Frames(1);
  EXPECT_EQ(hud.fight->priority, 1);
  EXPECT_EQ(hud.board->priority, 0);
  KillPlayers();
  ASSERT_TRUE(RunUntil([&] { return events->restarts > 0; }, 6)) << Board();
  // The clock is read at the restart signal and not at the deaths, because the 2.1 seconds run
  // from the signal.
  const double signalled = engine.time;
  EXPECT_EQ(hud.board->priority, 1) << "the board camera comes back at once";
  EXPECT_EQ(hud.fight->priority, 0);
  EXPECT_FALSE(hud.winScreen->activeSelf()) << "a lost level shows no screen";
  ASSERT_TRUE(RunUntil([&] { return loads == 2; }, 4)) << Board();
  EXPECT_NEAR(engine.time - signalled, 2.1, kFrame * 1.01);
  EXPECT_EQ(engine.activeScene().buildIndex(), 1) << "the same level again";
  EXPECT_EQ(Lines("level_failed"), 1);
  // Longer than another 2.1 seconds, so a second reload started by the same loss would have
  // happened by now.
  RunFor(4);
  EXPECT_EQ(loads, 2) << "one reload per loss";
  EXPECT_EQ(Lines("level_failed"), 1);
}

TEST_F(LevelFlow, TheProgressBarCountsKilledEnemiesOutOfTheLevels) {
  Frames(1);
  EXPECT_EQ(hud.progress->text, "0/6");
  // The bar is hidden by its scale and not by switching the object off, so the scale is what has
  // to be read here and after the fight starts.
  EXPECT_EQ(Named("HUD/Progress")->transform().localScale().x, 0) << "hidden until the fight";
  StartFight();
  RunFor(1.1f);
  EXPECT_NEAR(Named("HUD/Progress")->transform().localScale().x, 1, 1e-4);
  // A fighter of the player dies along with two enemies. The bar must read 2/6 and not 3/6, so
  // this death has to be left out.
  Kill("PlayerSide/Floor 0/Melee A");
  Kill("Building/Section 0/Floor 0/Enemy A");
  Kill("Building/Section 0/Floor 0/Enemy B");
  Frames(1);
  EXPECT_EQ(hud.progress->text, "2/6") << Board();
  // The text is right after one frame, but the filler gets 0.3 seconds to reach its new amount, 2
  // / 6 or about 0.333.
  RunFor(0.3f);
  EXPECT_NEAR(hud.filler->fillAmount(), 2.0f / 6, 1e-4);
}

TEST_F(LevelFlow, TheCameraMovesToTheNextSectionsMarkerInSpeedSeconds) {
  const engine::Vector3 section1 = Named("Building/Section 1/CameraMovePosition")->transform().position();
  // The four kills empty both floors of section 0, which is the first half of what the camera
  // waits for.
  StartFight();
  for (const char* e : {"Section 0/Floor 0/Enemy A", "Section 0/Floor 0/Enemy B", "Section 0/Floor 0/Enemy C",
                        "Section 0/Floor 1/Enemy D"})
    Kill(std::string("Building/") + e);
  // The fighters reach the next entrances.
  RunFor(0.2f);
  // Set by hand in place of fighters walking in. Both entrances of section 1, the window and the
  // door, are marked before the clear is awaited.
  Named("Building/Section 1/Floor 0/Window")->GetComponent<WindowController>()->unitIsInTrigger = true;
  Named("Building/Section 1/Floor 1/Door")->GetComponent<DoorController>()->unitIsInTrigger = true;
  ASSERT_TRUE(RunUntil([&] { return events->clears > 0; }, 4)) << Board();
  // Half the move's time must leave the camera between the two ends. The margin of 0.5 on each
  // side tells a gradual move from a jump at the start or an early arrival.
  RunFor(rig->speed / 2);
  const float halfway = rig->transform().position().x;
  EXPECT_GT(halfway, 0.5f) << "still on its way";
  EXPECT_LT(halfway, section1.x - 0.5f);
  // The extra 0.05 seconds cover the frames by which the move may end late.
  RunFor(rig->speed / 2 + 0.05f);
  EXPECT_NEAR(rig->transform().position().x, section1.x, 1e-3) << Board();
}

TEST_F(LevelFlow, SoundAndHapticsSwitchesHoldAcrossAReload) {
  Frames(1);
  // Three volumes matter in this test: 0 with sound on, -80 once the switch is off, and -100 when
  // a level loads with sound off.
  EXPECT_EQ(Volume(), 0);
  EXPECT_TRUE(hud.soundsOn->activeSelf());
  bus->Fire(OnBuyUnit{});
  EXPECT_EQ(haptics->Count(engine::HapticImpact::Light), 1);
  // Only 0.1 seconds after the purchase's pulse, so the merge falls into the cool-down and the
  // list stays at one pulse.
  RunFor(0.1f);
  bus->Fire(OnMerge{});
  EXPECT_EQ(haptics->pulses.size(), 1u) << "a pulse in the cool-down is dropped";

  // Through the panel, as a player: the settings button has popped in by now.
  RunFor(1);
  constexpr const char* kWindow = "HUD/Settings/Panel/Window/";
  EXPECT_FALSE(Named("HUD/Settings/Panel")->activeSelf());
  Tap("HUD/Settings/Button");
  ASSERT_TRUE(Named("HUD/Settings/Panel")->activeSelf()) << events->Text();
  Tap(std::string(kWindow) + "HapticOn");
  Tap(std::string(kWindow) + "SoundsOn");
  // The two buttons show the present state and take turns: tapping HapticOn switches haptics off
  // and puts HapticOff in its place.
  EXPECT_TRUE(Named(std::string(kWindow) + "HapticOff")->activeSelf());
  EXPECT_FALSE(Named(std::string(kWindow) + "HapticOn")->activeSelf());
  auto opened = std::make_shared<OpenedUrls>();
  // The recorder is installed for this one tap. The test holds its own shared pointer, so the list
  // can still be read after the opener is taken out.
  engine::Browser::SetOpener(opened);
  Tap(std::string(kWindow) + "Privacy");
  engine::Browser::SetOpener(nullptr);
  EXPECT_EQ(opened->urls, std::vector<std::string>{"https://example.org/privacy"});
  Tap(std::string(kWindow) + "Close");
  EXPECT_FALSE(Named("HUD/Settings/Panel")->activeSelf()) << events->Text();
  EXPECT_EQ(Volume(), -80);
  EXPECT_FALSE(hud.soundsOn->activeSelf());
  EXPECT_TRUE(hud.soundsOff->activeSelf());
  // The default of -1 tells a stored 0, switched off, from a key that was never written.
  EXPECT_EQ(engine::PlayerPrefs::GetInt("Haptic", -1), 0);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("Sounds", -1), 0);
  haptics->pulses.clear();
  // Lets the cool-down run out, so that the silence below comes from the switch and not from a
  // pulse sent shortly before.
  RunFor(0.5f);
  StartFight();
  bus->Fire(OnMerge{});
  bus->Fire(OnOpenDoor{});
  Kill("PlayerSide/Floor 0/Melee A");
  EXPECT_TRUE(haptics->pulses.empty());

  // Reloads directly, without a win or a loss, so only the stored switches can carry over.
  engine.activeScene().FindObjectOfType<SceneProgression>()->ReloadScene();
  Frames(2);
  ASSERT_EQ(loads, 2);
  Attach();
  EXPECT_EQ(Volume(), -100) << "a level starts muted lower than the switch sets";
  EXPECT_TRUE(hud.soundsOff->activeSelf());
  // The same signal gave a light pulse at the start of the test. After the reload it gives none,
  // so the switch was read back from the saved value.
  bus->Fire(OnBuyUnit{});
  EXPECT_TRUE(haptics->pulses.empty());
  // The settings button has to pop in again in the new scene before it can be tapped.
  RunFor(1);
  Tap("HUD/Settings/Button");
  Tap(std::string(kWindow) + "SoundsOff");
  EXPECT_EQ(Volume(), 0) << events->Text();
  EXPECT_TRUE(hud.soundsOn->activeSelf());
}

}  // namespace
}  // namespace flow_test

namespace flow_test {
namespace {

// The assault's flags held by hand: the fighters stand at the last section
// with no floor under attack and every citizen settled.
class EnemySideClosing : public LevelFlow {
 protected:
  // Starts a normal fight and then sets the state of its last moment directly. Signals to be
  // counted must be subscribed to before this is called.
  void ReachTheEnd() {
    StartFight();
    // With the controller disabled, its own update no longer runs and cannot overwrite the flags
    // set below.
    attack->enabled(false);
    attack->isLastSection = true;
    attack->floorBottomIsUnderAttack = attack->floorMiddleIsUnderAttack = attack->floorTopIsUnderAttack = false;
    attack->citizenRescueStatusBottom = attack->citizenRescueStatusMiddle = attack->citizenRescueStatusTop = true;
    events->Add("at the last section");
  }
  int dialogues = 0;
  // Stays at -1 until the citizen has spoken, so a missing dialogue cannot pass for one at a real
  // time.
  double dialogueTime = -1;
  void CountDialogues() {
    bus->Sub<OnShowCitizenDialogue>(engine::Action<const OnShowCitizenDialogue&>(this, [this](const OnShowCitizenDialogue&) {
      ++dialogues;
      dialogueTime = engine.time;
      events->Add("citizen speaks");
    }));
  }
};

TEST_F(EnemySideClosing, WithoutWinOrRescueTheCitizenSpeaksAndTheLevelReloads) {
  CountDialogues();
  ReachTheEnd();
  const double reached = engine.time;
  // The dialogue is due after 1.5 seconds and the restart 3 seconds later, 4.5 in all, well inside
  // the limit of 8.
  ASSERT_TRUE(RunUntil([&] { return events->restarts > 0; }, 8)) << Board();
  EXPECT_NEAR(dialogueTime - reached, 1.5, 2 * kFrame) << Board();
  EXPECT_NEAR(events->restartTime - dialogueTime, 3, 2 * kFrame) << Board();
  EXPECT_EQ(dialogues, 1);
  ASSERT_TRUE(RunUntil([&] { return loads == 2; }, 3)) << Board();
}

TEST_F(EnemySideClosing, ARescueDuringTheEnemysLineSendsTheCameraToTheHostage) {
  CountDialogues();
  ReachTheEnd();
  // The rescue comes at 0.5 seconds, before the 1.5 at which the citizen would speak.
  RunFor(0.5f);
  bus->Fire(OnRescue{});
  RunFor(0.1f);
  EXPECT_EQ(hud.hostage->priority, 1) << "no floor is under attack: the hostage camera at once";
  // By now 3.6 seconds have passed since the end was reached, so a dialogue that had not been
  // cancelled would have been counted.
  RunFor(3);
  EXPECT_EQ(dialogues, 0) << "the rescued citizen does not speak\n" << Board();
  // The hostage camera holds 4 s, then the board camera and a reload.
  ASSERT_TRUE(RunUntil([&] { return loads == 2; }, 8)) << Board();
}

TEST_F(EnemySideClosing, AWonLevelClosesWithoutASignal) {
  CountDialogues();
  // The win is set before the end is reached, so the closing finds it from the start.
  state->isWin = true;
  ReachTheEnd();
  // Longer than the 4.5 seconds an unwon level takes to its restart signal, so the silence means
  // something.
  RunFor(6);
  EXPECT_EQ(dialogues, 0);
  EXPECT_EQ(events->restarts, 0) << Board();
}

}  // namespace
}  // namespace flow_test
