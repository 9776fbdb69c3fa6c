// The fighter's parts one by one: the bars' timing and the reward text, the
// body switches, the joint settings, the door kick, the weapon trail, the
// attack gate and the random state value.
#include "engine/animation/animator.h"
#include "engine/core/random.h"
#include "engine/tween/tween.h"
#include "game/building/ui_disabler.h"
#include "game/units/configs.h"
#include "game/units/random_animator_int_setter.h"
#include "game/units/fighter_fixture.h"

namespace fighter_test {
namespace {

// Drives single parts of a fighter and checks what each leaves behind. The FighterTest cases build
// a small scene through Build and let one frame pass so the components have started. They then
// call a component directly or fire a signal on the shared MonoDI bus, and step time with Frames
// or RunFor. Many checks sit just before and just after a deadline, so the order of the steps and
// the sum of their durations matter. The last test does without the fixture and calls the setter
// by hand. The controller built here has one looping state and the bool that the attack test
// reads.
std::shared_ptr<engine::AnimatorController> GateController() {
  return engine::AnimatorController::FromString(
      R"({"parameters": [{"name": "isAttacking", "type": "bool"}], "clips": {"Idle": {"length": 1, "loop": true}},
          "states": [{"name": "Idle", "clip": "Idle"}]})");
}

TEST_F(FighterTest, BarsShowSevenSecondsAfterTheFirstOfASeriesOfHits) {
  Fighter f;
  Build([&](Scene&) { f = Make("EnemyUnit", 2, {4, 0.5f, 0}, Levels(3)); });
  Frames(1);
  // Hidden by hand first, so that finding them active later proves that a hit turned them on.
  for (Image* bar : {f.hp, f.hpBack, f.armor}) bar->gameObject().SetActive(false);
  f.health->DecreaseHP(1, false);  // t = 0
  RunFor(5);
  // The second hit must not restart the countdown. Were it restarted here, the bars would stay
  // until 5 + 7 = 12 s and the check at 5 + 1.9 + 0.2 = 7.1 s would fail.
  f.health->DecreaseHP(1, false);  // t = 5
  RunFor(1.9f);
  EXPECT_TRUE(f.hp->gameObject().activeSelf()) << "at 6.9 s";
  EXPECT_TRUE(f.armor->gameObject().activeSelf());
  RunFor(0.2f);
  EXPECT_FALSE(f.hp->gameObject().activeSelf()) << "at 7.1 s: the first routine ends";
  EXPECT_FALSE(f.hpBack->gameObject().activeSelf());
  EXPECT_FALSE(f.armor->gameObject().activeSelf());
  // The level's end hides them too.
  f.health->DecreaseHP(1, false);
  Template::Scripts::DI::MonoDI::Instance()->signal().Fire(GameStartedEnd{});
  EXPECT_FALSE(f.hp->gameObject().activeSelf());
}

TEST_F(FighterTest, TheHealthBarEmptiesBeforeTheRewardFlies) {
  Fighter f;
  Build([&](Scene& s) {
    f = Make("EnemyUnit", 1, {4, 0.5f, 0}, Levels(3));
    s.CreateGameObject("UI")->AddComponent<UIDisabler>();
  });
  Frames(1);
  // Both values are set together because the bar shows hp / startHp: after a hit of 4 that is 6 /
  // 10 = 0.6. A level 1 fighter has no armour, so the whole damage reaches health.
  f.unit->hp = f.unit->startHp = 10;
  f.health->DecreaseHP(4, false);
  Frames(1);
  EXPECT_NEAR(f.hp->fillAmount(), 0.6f, 1e-5f);
  EXPECT_FALSE(f.flying->activeSelf());
  // Takes hp from 6 to -1, which is lethal. The raw share would be -1 / 10, and the bar has to
  // clamp it to 0. Neither the text nor the money may appear until the next frame has moved the
  // bar.
  f.health->DecreaseHP(7, false);
  EXPECT_FALSE(f.flying->activeSelf()) << "released when the bar's move completes, not before";
  EXPECT_EQ(money->PlayerMoney(), 0);
  Frames(1);
  EXPECT_FLOAT_EQ(f.hp->fillAmount(), 0) << "a negative share shows empty";
  ASSERT_TRUE(f.flying->activeSelf());
  EXPECT_EQ(money->PlayerMoney(), 5);
  EXPECT_EQ(f.flying->transform().parent(), nullptr) << "it flies free of the dead fighter";
  EXPECT_EQ(f.flying->GetComponentInChildren<Text>()->text, "+5");
  // The text destroys itself later in this test, so its end is checked through a Ref, which turns
  // false; the raw pointer in f must not be used after that.
  Ref<GameObject> flying(f.flying);
  const float y = f.flying->transform().position().y;
  // The 0.05 s over the full second makes sure that the rise has finished and the fade has begun.
  // The second 1.05 s does the same for the fade.
  RunFor(1.05f);
  EXPECT_NEAR(f.flying->transform().position().y, y + 5, 0.05f) << "it rises 5 in 1 s";
  EXPECT_NEAR(f.flying->transform().localScale().x, 1, 1e-4f);
  RunFor(1.05f);
  EXPECT_FALSE(flying) << "it fades for 1 s more and goes";
  EXPECT_EQ(money->PlayerMoney(), 5);
}

TEST_F(FighterTest, FlyingTextWithoutGrowthStillCreditsAndAZeroAmountCreditsNothing) {
  GameObject *a = nullptr, *b = nullptr;
  Build([&](Scene& s) {
    // This level setting turns the growth off. The test shows that it affects the scale alone: the
    // credit and the rise still happen.
    s.CreateGameObject("UI")->AddComponent<UIDisabler>()->disableMoneyGetUI = true;
    for (GameObject** go : {&a, &b}) {
      *go = s.CreateGameObject("Flying");
      GameObject* t = GameObject::Create("Text");
      t->transform().SetParent(&(*go)->transform(), false);
      t->AddComponent<Text>();
      (*go)->AddComponent<FlyingText>();
      (*go)->SetActive(false);
    }
  });
  Frames(1);
  // The amount has to be set before SetActive(true), because the activation itself reads and
  // credits it: the money is checked below without a frame in between.
  a->GetComponent<FlyingText>()->countOfMoney = 12;
  a->transform().localScale(Vector3(0));
  a->SetActive(true);
  b->GetComponent<FlyingText>()->countOfMoney = 0;
  b->SetActive(true);
  EXPECT_EQ(money->PlayerMoney(), 12);
  EXPECT_EQ(b->GetComponentInChildren<Text>()->text, "+0");
  RunFor(0.5f);
  EXPECT_FLOAT_EQ(a->transform().localScale().x, 0) << "no growth when the level turns it off";
  EXPECT_GT(a->transform().position().y, 1);
  // Switching the object off and on would credit a second 12, making 24, if the activation were
  // not limited to one run.
  a->SetActive(false);
  a->SetActive(true);  // once in its life
  EXPECT_EQ(money->PlayerMoney(), 12);
}

TEST_F(FighterTest, BodySwitchesLeaveTheLastBodyAloneAndDeathReleasesAll) {
  Fighter f;
  Build([&](Scene&) { f = Make("EnemyUnit", 1, {4, 0.5f, 0}, Levels(3)); });
  Frames(1);
  ASSERT_EQ(f.bodies.size(), 5u);
  for (Rigidbody* rb : f.bodies) EXPECT_TRUE(rb->isKinematic()) << "kinematic from creation";
  // Gives every body a constraint, so that the final check shows DisableConstraints clearing all
  // five, the last one included.
  for (Rigidbody* rb : f.bodies) rb->constraints(kFreezeRotation);
  EXPECT_EQ(f.physics->allChilds.size(), 5u);
  // PhysicsState skips the last body, which is the held weapon. It is set to the opposite of what
  // each call asks for, kinematic before a release here and free before a freeze below, so a call
  // that touched it would show.
  f.bodies.back()->isKinematic(true);
  f.physics->PhysicsState(false);
  // Covers indices 0 to 3 of the five bodies. Writing i + 1 < size() rather than i < size() - 1
  // avoids unsigned wrap-around on an empty list.
  for (std::size_t i = 0; i + 1 < f.bodies.size(); ++i) EXPECT_FALSE(f.bodies[i]->isKinematic());
  EXPECT_TRUE(f.bodies.back()->isKinematic()) << "the last keeps its state";
  f.physics->PhysicsState(true);
  f.bodies.back()->isKinematic(false);
  f.physics->PhysicsState(true);
  EXPECT_FALSE(f.bodies.back()->isKinematic());
  f.physics->DisableConstraints();
  for (Rigidbody* rb : f.bodies) EXPECT_EQ(rb->constraints(), kConstraintsNone);
}

TEST_F(FighterTest, JointConfigSetsTheHingesAndHighLevelPlayersGetTheLowAnchor) {
  auto config = std::make_shared<JointConfig>();
  config->springBone001 = 50;
  config->damperBone001 = 2;
  config->minLimitBone001 = -20;
  config->maxLimitBone001 = 30;
  config->springBone002 = 60;
  config->minLimitBone002 = -10;
  config->maxLimitBone002 = 10;
  config->joint3ConfigEnable = false;
  Fighter p4, p3, e6;
  HingeJoint* lone = nullptr;
  Build([&](Scene&) {
    // Levels 4 and 3 sit on either side of the threshold for the low anchor, and the level 6 enemy
    // shows that a high level alone is not enough.
    p4 = Make("PlayerUnit", 4, {0, 0.5f, 0}, Levels(8));
    p3 = Make("PlayerUnit", 3, {2, 0.5f, 0}, Levels(8));
    e6 = Make("EnemyUnit", 6, {4, 0.5f, 0}, Levels(8));
    for (Fighter* f : {&p4, &p3, &e6}) {
      auto* jc = f->root->AddComponent<JointController>();
      jc->unit = f->unit;
      jc->jointConfig = config;
    }
    // Fewer hinges than the config sets: the missing one is said, not read past.
    GameObject* few = GameObject::Create("Few");
    few->AddComponent<Rigidbody>()->isKinematic(true);
    GameObject* part = Part("Part", few, {0, -0.5f, 0}, Vector3(0.2f), true);
    lone = part->AddComponent<HingeJoint>();
    lone->connectedBody = few->GetComponent<Rigidbody>();
    // This controller gets no unit and has one hinge for a config that also sets a second. The
    // first hinge must still take its spring of 50, and the shortage must end in a warning.
    few->AddComponent<JointController>()->jointConfig = config;
  });
  Frames(1);
  HingeJoint* h = p4.hinges[0];
  EXPECT_FLOAT_EQ(h->spring().spring, 50);
  EXPECT_FLOAT_EQ(h->spring().damper, 2);
  EXPECT_FLOAT_EQ(h->spring().targetPosition, 5) << "the target is kept";
  EXPECT_FLOAT_EQ(h->limits().min, -20);
  EXPECT_FLOAT_EQ(h->limits().max, 30);
  EXPECT_FLOAT_EQ(p4.hinges[1]->spring().spring, 60);
  EXPECT_FLOAT_EQ(p4.hinges[2]->spring().spring, 20) << "joint 3 is switched off in the config";
  EXPECT_FLOAT_EQ(lone->spring().spring, 50);
  EXPECT_GE(log.Count(LogLevel::Warning), 1);

  Template::Scripts::DI::MonoDI::Instance()->signal().Fire(OnStartGame{.IsGameStarted = true});
  EXPECT_EQ(p4.hinges[1]->anchor, Vector3(0, -0.7f, 0));
  EXPECT_FALSE(p4.hinges[1]->autoConfigureConnectedAnchor);
  EXPECT_EQ(p3.hinges[1]->anchor, Vector3(0, 0.15f, 0)) << "level 3 keeps the template's anchor";
  EXPECT_EQ(e6.hinges[1]->anchor, Vector3(0, 0.15f, 0)) << "enemies keep it at any level";
  // A second of simulation with the new anchors and limits; a joint setup that blows up would
  // leave a position that is not finite.
  RunFor(1);
  EXPECT_TRUE(std::isfinite(p4.root->transform().position().y));
}

TEST_F(FighterTest, TheDoorKickPushesAlongTheAdvanceAndSwingsTheDoor) {
  Fighter f;
  GameObject* door = nullptr;
  Build([&](Scene& s) {
    f = Make("PlayerUnit", 1, {10, 2, 0}, Levels(3));
    door = s.CreateGameObject("Door");
  });
  Frames(1);
  // The bodies are kinematic from creation, so they are released before the kick for the push to
  // show as velocity.
  f.physics->PhysicsState(false);
  f.physics->KickDoor(5, door);
  // The push does not depend on where the fighter stands.
  EXPECT_NEAR(f.main()->velocity().x, 5, 1e-4f);
  EXPECT_NEAR(f.main()->velocity().y, 0, 1e-4f);
  EXPECT_NEAR(f.main()->velocity().z, 0, 1e-4f);
  // The swing is given 0.6 s, and 0.05 s more so that the last step has surely been applied.
  RunFor(0.6f + 0.05f);
  // The dot product of two unit quaternions is the cosine of half the angle between them. A
  // tolerance of 0.001 therefore allows about 5 degrees of error around the -105 degree turn.
  EXPECT_NEAR(glm::dot(door->transform().rotation(), EulerToQuaternion({0, -105, 0})), 1, 1e-3f);
  // Without a main body nothing happens.
  Destroy(f.main());
  Frames(1);
  // Passing means simply getting through this call with the main body gone.
  f.physics->KickDoor(5, door);
}

TEST_F(FighterTest, TheTrailIsSwitchedByTheAnimationAndOffAgainThreeSecondsLater) {
  Fighter f;
  ::AnimatorController* events = nullptr;
  Build([&](Scene&) {
    f = Make("PlayerUnit", 1, {0, 0.5f, 0}, Levels(3));
    f.model->AddComponent<Animator>();
    events = f.model->AddComponent<::AnimatorController>();
    // The test links the unit and the gate but leaves the gate's animator unset. The component has
    // to hand over the Animator beside it, as checked after the first frame.
    events->unit = f.unit;
    events->unitAnimationController = f.gate;
  });
  Frames(1);
  EXPECT_FALSE(f.trail->activeSelf()) << "off at start";
  EXPECT_EQ(f.gate->animator.get(), f.model->GetComponent<Animator>()) << "handed over before the first frame";
  EXPECT_EQ(f.model->SendMessage("EnableTrail"), 1);
  EXPECT_TRUE(f.trail->activeSelf());
  // Besides switching the trail off at once, this starts a 3 s routine that a later EnableTrail
  // does not cancel. Enabled again at 1 s, the trail is still on at 2.9 s and off at 3.1 s.
  f.model->SendMessage("DisableTrail");
  EXPECT_FALSE(f.trail->activeSelf());
  RunFor(1);
  f.model->SendMessage("EnableTrail");
  RunFor(1.9f);
  EXPECT_TRUE(f.trail->activeSelf());
  RunFor(0.2f);
  EXPECT_FALSE(f.trail->activeSelf()) << "the routine of the DisableTrail ends at 3 s";
  // The weapon trail goes half a second after the weapon is thrown.
  f.trail->SetActive(true);
  // Far more than the health of a level 1 fighter, so it dies and throws the weapon. The checks at
  // 0.4 s and 0.6 s bracket the half second.
  f.health->DecreaseHP(1000, false);
  RunFor(0.4f);
  EXPECT_TRUE(f.trail->activeSelf());
  RunFor(0.2f);
  EXPECT_FALSE(f.trail->activeSelf());
}

TEST_F(FighterTest, AttacksPlayOnlyInARoomThatOpenedForTheFighter) {
  Fighter f;
  Build([&](Scene&) {
    f = Make("EnemyUnit", 1, {4, 0.5f, 0}, Levels(3));
    auto* animator = f.model->AddComponent<Animator>();
    animator->runtimeAnimatorController(GateController());
    // The leading :: picks the game's component; engine::AnimatorController is the state machine
    // asset made by GateController.
    auto* events = f.model->AddComponent<::AnimatorController>();
    events->unit = f.unit;
    events->unitAnimationController = f.gate;
  });
  Frames(1);
  auto* animator = f.model->GetComponent<Animator>();
  auto* combat = f.root->GetComponent<MeleeCombat>();
  auto& bus = Template::Scripts::DI::MonoDI::Instance()->signal();
  f.unit->floorID = 1;
  f.unit->sectionOfUnit = 2;
  referee->isAttack = true;
  // Set by hand because an enemy starts on "Ignore Raycast" and moves to this layer some time
  // after its room opens. Without it the layer could block the attack as well, and the checks
  // would not isolate the room gate.
  f.root->layer(Layer("Enemy"));
  auto attacking = [&] {
    // Raised again before each frame, so that a false result comes from the gate and not from a
    // lack of targets.
    combat->isFighting = true;
    Frames(1);
    return animator->GetBool("isAttacking");
  };
  EXPECT_FALSE(attacking()) << "blocked from creation";
  bus.Fire(OnOpenDoor{.DoorSector = 2, .DoorFloor = 2});
  EXPECT_FALSE(attacking()) << "another floor's door";
  bus.Fire(OnOpenDoor{.DoorSector = 2, .DoorFloor = 1});
  EXPECT_TRUE(attacking());
  combat->isFighting = false;
  Frames(1);
  EXPECT_FALSE(animator->GetBool("isAttacking")) << "nothing in reach";
  bus.Fire(OnFinishClearSection{});
  EXPECT_FALSE(attacking()) << "blocked again after a cleared section";
  // For a window, WindowID is compared with the floor and SectorID with the section, so this one
  // matches floor 1, section 2.
  bus.Fire(IsWindow{.WindowID = 1, .SectorID = 2});
  EXPECT_TRUE(attacking());
  f.root->layer(Layer("Ignore Raycast"));
  // The bool is still true from the previous check. It is cleared so that the result shows whether
  // this frame sets it again.
  animator->SetBool("isAttacking", false);
  EXPECT_FALSE(attacking()) << "not while out of reach of the zones";
}

TEST(RandomAnimatorIntSetterTest, OneValuePerLoopInTheFirstHalf) {
  engine::Engine e;
  // A fixed seed makes the picks repeatable from run to run.
  engine::Random::InitState(3);
  auto* go = engine::GameObject::Create("Model");
  auto* animator = go->AddComponent<engine::Animator>();
  animator->runtimeAnimatorController(engine::AnimatorController::FromString(
      R"({"parameters": [{"name": "variant", "type": "float", "default": -1}],
          "clips": {"A": {"length": 1}}, "states": [{"name": "A", "clip": "A"}]})"));
  RandomAnimatorIntSetter setter;
  setter.Configure(nlohmann::json::parse(R"({"parameter": "variant", "values": [3, 5, 7]})"));
  engine::AnimatorStateInfo info;
  auto at = [&](float t) {
    // -1 is not among the values, so reading it back means that this update wrote nothing.
    animator->SetFloat("variant", -1);
    info.normalizedTime = t;
    setter.OnStateUpdate(*animator, info, 0);
    return animator->GetFloat("variant");
  };
  const float first = at(0.1f);
  EXPECT_TRUE(first == 3 || first == 5 || first == 7) << first;
  EXPECT_EQ(at(0.4f), -1) << "one value per loop";
  // This call matters beyond its own check: passing the second half clears the flag, which lets
  // the update at 1.2, a fraction of 0.2 into the next loop, pick again.
  EXPECT_EQ(at(0.6f), -1);
  EXPECT_FALSE(setter.isSet()) << "cleared in the second half";
  EXPECT_NE(at(1.2f), -1) << "a new loop, a new value";
  // An empty list is refused in the asset and never read past its end.
  engine::LogCapture log;
  RandomAnimatorIntSetter empty;
  empty.Configure(nlohmann::json::parse(R"({"parameter": "variant", "values": []})"));
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
  animator->SetFloat("variant", -1);
  info.normalizedTime = 0.1f;
  // 0.1 lies in the first half, where a filled list would give a value; with none to choose from,
  // the parameter must keep its -1.
  empty.OnStateUpdate(*animator, info, 0);
  EXPECT_EQ(animator->GetFloat("variant"), -1);
}

}  // namespace
}  // namespace fighter_test
