/*
 * Drives an animator through the controller asset stored beside these tests and checks its state
 * changes, clip events, keyframed poses and state behaviours, then how bad assets are refused and
 * whether two runs agree exactly. The fixture builds a Model with Body and Arm nested below it;
 * time passes in whole scene frames, or through Advance where a test needs exact times. Clip
 * events reach components on the model by method name, and the tests read what those components
 * recorded. Parameters steer the transitions, so a test that wants Attack to go on keeps
 * isAttacking set while it plays.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <utility>
#include <map>
#include <string>

#include "engine/animation/animator.h"
#include "engine/core/random.h"
#include "support/scene_fixture.h"

using namespace engine;

namespace {

// Receives the clips' events by name, as the game's model component does.
class EventCounter : public MonoBehaviour {
 public:
  std::map<std::string, int> calls;
  std::vector<std::string> order;
  void DamageUnit() { Note("DamageUnit"); }
  void KinematicOn() { Note("KinematicOn"); }
  void KinematicOff() { Note("KinematicOff"); }
  void DisableTrail() { Note("DisableTrail"); }
  void Note(const std::string& n) {
    ++calls[n];
    order.push_back(n);
  }
  static void Describe(Schema<EventCounter>& s) {
    // An event in the asset finds its method through the string given here, so renaming a method
    // must leave its string as it is.
    s.Method("DamageUnit", &EventCounter::DamageUnit)
        .Method("KinematicOn", &EventCounter::KinematicOn)
        .Method("KinematicOff", &EventCounter::KinematicOff)
        .Method("DisableTrail", &EventCounter::DisableTrail);
  }
};

// The game's random value picker, written against the behaviour interface:
// once per loop, in the first half of the state, pick one of `values`.
class RandomAnimatorIntSetter : public StateMachineBehaviour {
 public:
  // Static because the tests hold no pointer to the behaviour objects made for the controller;
  // SetUp puts it back to zero, or picks of earlier tests would count too.
  static int picks;
  std::string parameter;
  std::vector<float> values;
  // Set by a pick and cleared once an update sees the second half of the loop.
  bool isSet = false;
  void Configure(const nlohmann::json& j) override {
    parameter = j.at("parameter").get<std::string>();
    values = j.at("values").get<std::vector<float>>();
  }
  void OnStateUpdate(Animator& a, const AnimatorStateInfo& info, int) override {
    // The fraction is the place within the current loop: a normalised time of 1.2 gives 0.2, the
    // first half of the second loop.
    const float f = info.normalizedTime - std::floor(info.normalizedTime);
    // A new pick depends on some update landing in the second half: a step from 0.4 straight to
    // 1.1 would leave isSet true and that loop without a pick.
    if (f < 0.5f && !isSet) {
      isSet = true;
      ++picks;
      // The size of the list bounds the index, so the asset must give at least one value.
      a.SetFloat(parameter, values[static_cast<std::size_t>(Random::Range(0, static_cast<int>(values.size())))]);
    } else if (f >= 0.5f && isSet) {
      isSet = false;
    }
  }
};
int RandomAnimatorIntSetter::picks = 0;

std::shared_ptr<AnimatorController> Fixture() {
  // The path comes from __FILE__, so the source tree must be reachable under the path the compiler
  // was given.
  return AnimatorController::Load((std::filesystem::path(__FILE__).parent_path() / "fighter_controller.json").string());
}

class AnimatorTest : public testing_support::SceneTest {
 protected:
  void SetUp() override {
    // Registered before the asset is loaded, so the name is known whenever the asset's behaviours
    // are created.
    StateMachineBehaviour::Register<RandomAnimatorIntSetter>("RandomAnimatorIntSetter");
    RandomAnimatorIntSetter::picks = 0;
    controller = Fixture();
    Load([&](Scene&) {
      model = GameObject::Create("Model");
      // The clips move children by name, so the names and nesting here have to agree with the
      // asset; PoseRun builds the same tree.
      GameObject* body = GameObject::Create("Body");
      body->transform().SetParent(&model->transform());
      arm = GameObject::Create("Arm");
      arm->transform().SetParent(&body->transform());
      animator = model->AddComponent<Animator>();
      animator->runtimeAnimatorController(controller);
      events = model->AddComponent<EventCounter>();
    });
  }
  std::shared_ptr<AnimatorController> controller;
  // The scene owns these objects. The tests destroy copies of the model and not the model itself,
  // which keeps the plain pointers valid.
  GameObject* model = nullptr;
  GameObject* arm = nullptr;
  Animator* animator = nullptr;
  EventCounter* events = nullptr;
};

}  // namespace

TEST_F(AnimatorTest, EventsFireOncePerPassAtEverySpeed) {
  // 122 frames of 1/60 s: 2.0333 s of playback at speed 1. DamageUnit sits at
  // 0.25 and KinematicOn at the very end of the 1 s looping clip.
  struct Case {
    float speed;
    int damage, end;
  };
  // At speed 3 the clip plays 6.1 s: passes at 0.25 to 5.25 make six, ends at 1 to 6 make six. At
  // speed 25 it plays 50.83 s: the mark at 50.25 is reached but the end at 51 is not, hence 51 and
  // 50.
  const Case cases[] = {{0.5f, 1, 1}, {1, 2, 2}, {3, 6, 6}, {25, 51, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    animator->Play("Attack");
    // With isAttacking false the state would leave for Idle, as the transitions test shows, and
    // the counts would stop.
    animator->SetBool("isAttacking", true);
    animator->SetFloat(Animator::StringToHash("animationSpeed"), c.speed);
    events->calls.clear();
    Frames(122);
    EXPECT_EQ(events->calls["DamageUnit"], c.damage);
    EXPECT_EQ(events->calls["KinematicOn"], c.end);
  }
}

TEST_F(AnimatorTest, TransitionsFollowParametersAndTriggers) {
  Frames(2);
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().IsName("Idle"));
  animator->SetBool("isAttacking", true);
  Frames(1);
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().IsName("Attack"));
  // 20 frames are 0.333 s, past the event at 0.25 s and well short of its next pass at 1.25 s.
  Frames(20);
  EXPECT_EQ(events->calls["DamageUnit"], 1);
  animator->SetBool("isAttacking", false);
  Frames(1);
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().IsName("Idle"));
  // A trigger fires its transition once and is used up.
  animator->SetTrigger("kick");
  Frames(1);
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().IsName("Kick"));
  // A trigger can be read as a bool; false shows that the transition consumed it.
  EXPECT_FALSE(animator->GetBool("kick"));
  EXPECT_EQ(events->calls["KinematicOff"], 0);
  Frames(1);  // the event at 0 fires on the state's first advance
  EXPECT_EQ(events->calls["KinematicOff"], 1);
  // The one-shot clip leaves at its end, after its last event.
  RunFor(0.6f);
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().IsName("Idle"));
  EXPECT_EQ(events->calls["DisableTrail"], 1);
  // Still one: reaching the end of the clip did not fire the event at 0 a second time.
  EXPECT_EQ(events->calls["KinematicOff"], 1);
}

TEST_F(AnimatorTest, KeyframesMoveNamedChildren) {
  animator->Play("Attack");
  animator->SetBool("isAttacking", true);
  animator->Advance(0.25f);
  // glm::angle gives the size of the turn without its direction, so this check says nothing about
  // the sign.
  EXPECT_NEAR(glm::degrees(glm::angle(arm->transform().localRotation())), 45, 0.1f);
  animator->Advance(0.25f);
  // Euler angles are read in the range from 0 to 360, so a turn of -90 degrees shows as 270.
  EXPECT_NEAR(arm->transform().localEulerAngles().z, 270, 0.1f);
  animator->Advance(0.75f);  // into the next loop
  EXPECT_NEAR(glm::degrees(glm::angle(arm->transform().localRotation())), 45, 0.1f);
}

TEST_F(AnimatorTest, StateBehaviourSeesNormalisedTime) {
  // -1 is none of the values accepted below, so a parameter the behaviour never wrote would be
  // noticed.
  animator->SetFloat("variant", -1);
  animator->SetBool("isAttacking", true);
  animator->Play("Attack");
  // Normalised times 0.1, 0.4, 0.6, 1.2.
  animator->Advance(0.1f);
  EXPECT_EQ(RandomAnimatorIntSetter::picks, 1);
  const float first = animator->GetFloat("variant");
  EXPECT_TRUE(first == 3 || first == 5 || first == 7) << first;
  animator->Advance(0.3f);
  EXPECT_EQ(RandomAnimatorIntSetter::picks, 1);
  animator->Advance(0.2f);
  // At 0.6 nothing is picked, but the behaviour becomes ready again; the pick at 1.2 depends on
  // this step.
  EXPECT_EQ(RandomAnimatorIntSetter::picks, 1);
  animator->Advance(0.6f);
  EXPECT_EQ(RandomAnimatorIntSetter::picks, 2);
  EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo().normalizedTime, 1.2f, 1e-5f);
}

TEST_F(AnimatorTest, ParametersByNameAndIdentifier) {
  static const int attackIndex = Animator::StringToHash("attackIndex");
  EXPECT_EQ(animator->GetFloat("animationSpeed"), 1);  // the asset's default
  // Written by identifier and read back by name, so both must lead to the same parameter.
  animator->SetInteger(attackIndex, 1);
  EXPECT_EQ(animator->GetInteger("attackIndex"), 1);
  // An unknown parameter is reported as a warning in the log and does not throw.
  animator->SetFloat("missing", 2);
  EXPECT_EQ(log.Count(LogLevel::Warning, "does not exist"), 1);
}

TEST_F(AnimatorTest, SwitchedOffAnimatorStandsStill) {
  animator->SetBool("isAttacking", true);
  Frames(30);
  int damage = events->calls["DamageUnit"];
  animator->enabled(false);
  // Two seconds, in which a running Attack would have passed its 0.25 s mark twice.
  Frames(120);
  EXPECT_EQ(events->calls["DamageUnit"], damage);
  animator->enabled(true);
  // A full second covers the 0.25 s mark wherever in the loop playback takes up again.
  Frames(60);
  EXPECT_GT(events->calls["DamageUnit"], damage);
}

namespace {
// Runs `act` from the first animation event it receives, and notes where
// `watch` stands at the end of each frame's animation.
class Meddler : public MonoBehaviour {
 public:
  std::function<void()> act;
  Ref<Animator> watch;
  float seen = -1;
  void DamageUnit() {
    // The exchange empties act before the call, so later events do nothing, a model copied during
    // the call is copied with act already empty, and the test's loop can tell from act that the
    // event came.
    if (act) std::exchange(act, nullptr)();
  }
  void LateUpdate() override {
    // Noted during the frame because a destroyed animator is gone once the frame ends, and the
    // test could no longer ask it.
    if (watch) seen = watch->GetCurrentAnimatorStateInfo().normalizedTime;
  }
  static void Describe(Schema<Meddler>& s) { s.Method("DamageUnit", &Meddler::DamageUnit); }
};
}  // namespace

// An event handler changing other animators in the middle of the frame's
// walk: one switched off is not moved, one switched off and on again is, one
// destroyed still is (it lives to the end of the frame), one joining waits
// for the next frame.
TEST_F(AnimatorTest, AnEventMayChangeTheOtherAnimatorsOfItsFrame) {
  struct Case {
    const char* name;
    std::function<void(GameObject* later)> act;
    bool laterMoves;
  };
  const Case cases[] = {
      {"nothing done", [](GameObject*) {}, true},
      {"switched off", [](GameObject* later) { later->GetComponent<Animator>()->enabled(false); }, false},
      {"off and on again",
       [](GameObject* later) {
         later->GetComponent<Animator>()->enabled(false);
         later->GetComponent<Animator>()->enabled(true);
       },
       true},
      {"destroyed", [](GameObject* later) { Destroy(later); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Copied before the Meddler is added, so the copy has none of its own and cannot set off the
    // action.
    Ref<GameObject> later = Instantiate(model);
    Ref<Animator> laterAnimator = later->GetComponent<Animator>();
    Ref<GameObject> joining;
    animator->SetBool("isAttacking", true);
    animator->Play("Attack", 0, 0.2f);  // its DamageUnit at 0.25 s comes in a few frames
    auto* meddler = model->AddComponent<Meddler>();
    meddler->watch = laterAnimator;
    float laterBefore = 0;
    meddler->act = [&] {
      c.act(later.get());
      joining = Instantiate(model);
      joining->GetComponent<Animator>()->SetBool("isAttacking", true);
      joining->GetComponent<Animator>()->Play("Attack");
    };
    // The frame in which act runs is the last one, so laterBefore holds the time just before it.
    // The limit of 60 frames ends the loop if the event never comes, and joining is then still
    // null.
    for (int frame = 0; meddler->act && frame < 60; ++frame) {
      laterBefore = laterAnimator->GetCurrentAnimatorStateInfo().normalizedTime;
      Frames(1);
    }
    const float laterAfter = meddler->seen;
    ASSERT_TRUE(joining) << "the event never came";
    EXPECT_FLOAT_EQ(joining->GetComponent<Animator>()->GetCurrentAnimatorStateInfo().normalizedTime, 0)
        << "joined during the walk: moves from the next frame";
    if (c.laterMoves) {
      EXPECT_GT(laterAfter, laterBefore);
    } else {
      EXPECT_FLOAT_EQ(laterAfter, laterBefore);
    }
    // One more frame shows that the newcomer was merely held back and does play.
    Frames(1);
    EXPECT_GT(joining->GetComponent<Animator>()->GetCurrentAnimatorStateInfo().normalizedTime, 0);
    // Without this the copies made in the next case would carry a Meddler as well.
    Destroy(meddler);
    // In the destroyed case the reference is already null here.
    if (later) Destroy(later.get());
    Destroy(joining.get());
    // Destruction takes effect at the end of a frame, so one has to pass before the next case
    // starts.
    Frames(1);
  }
}

TEST(AnimatorAsset, BadAssetsAreRefusedWithAReason) {
  struct Case {
    const char* json;
    const char* says;
  };
  // The last asset's clip is used by no state and is refused all the same: events are checked
  // against the clip's length on loading, here 2 against 1.
  const Case cases[] = {
      {R"({"states": []})", "at least one state"},
      {R"({"states": [{"name": "A", "clip": "Nope"}]})", "unknown clip"},
      {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A",
          "conditions": [{"parameter": "x"}]}]})",
       "unknown parameter"},
      {R"({"parameters": [{"name": "x", "type": "vector"}], "states": [{"name": "A"}]})", "unknown type"},
      {R"({"clips": {"C": {"length": 1, "events": [{"time": 2, "function": "F"}]}}, "states": [{"name": "A"}]})",
       "outside the clip"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    try {
      AnimatorController::FromString(c.json);
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

namespace {
std::vector<float> PoseRun() {
  Engine e;
  GameObject* arm = nullptr;
  GameObject* body = nullptr;
  auto ctl = Fixture();
  // The callback fills arm and body when LoadSceneNow builds the scene, so both are null until
  // then.
  e.SetBuildList({{"Run", [&](Scene&) {
                     GameObject* model = GameObject::Create("Model");
                     body = GameObject::Create("Body");
                     body->transform().SetParent(&model->transform());
                     arm = GameObject::Create("Arm");
                     arm->transform().SetParent(&body->transform());
                     auto* a = model->AddComponent<Animator>();
                     a->runtimeAnimatorController(ctl);
                     a->SetBool("isAttacking", true);
                     a->SetFloat("animationSpeed", 1.37f);
                   }}});
  e.LoadSceneNow(0);
  std::vector<float> out;
  // 200 frames at speed 1.37 are about 4.57 s of playback, enough to take a one-second loop
  // through its wrap several times.
  for (int i = 0; i < 200; ++i) {
    e.Frame(1.0f / 60);
    Quaternion q = arm->transform().localRotation();
    out.insert(out.end(), {q.w, q.x, q.y, q.z, body->transform().localPosition().y});
  }
  return out;
}
}  // namespace

// The floats are compared exactly, with no tolerance. The engine of one run is destroyed before
// the other starts, as it is local to PoseRun.
TEST(AnimatorDeterminism, TwoRunsGiveTheSamePoses) { EXPECT_EQ(PoseRun(), PoseRun()); }
