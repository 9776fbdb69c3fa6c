// Tweens on engine objects: timing, eases, loops, completion, kills, and death
// with the target.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/engine.h"
#include "engine/tween/tween.h"
#include "support/scene_fixture.h"

using namespace engine;

namespace {

// Gives each test a loaded scene with one object called box. t() goes through go on each call, so
// it must not be used once a test has destroyed that object.
class TweenTest : public testing_support::SceneTest {
 protected:
  void SetUp() override {
    Load([&](Scene& s) { go = s.CreateGameObject("box"); });
  }
  Transform& t() { return go->transform(); }
  GameObject* go = nullptr;
};

// Compares each axis on its own, so a failure names the component that is off.
void ExpectVec(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// The smallest component that a fade or fill tween can drive: the tween reads its start through
// the getters and writes through the setters. Opacity starts at 0 and fill at 1, so the tests can
// move one up and the other down.
struct Panel : BuiltinBehaviour, IOpacity, IFillAmount {
  float opacity = 0, fill = 1;
  float GetOpacity() const override { return opacity; }
  void SetOpacity(float v) override { opacity = v; }
  float GetFillAmount() const override { return fill; }
  void SetFillAmount(float v) override { fill = v; }
};

}  // namespace

// Starts a move in its Update of a chosen frame.
struct Mover : MonoBehaviour {
  long long onFrame = 0;
  bool done = false;
  Tween tween;
  void Update() override {
    // Matching one exact frame number makes the tween start once, although Update runs in each
    // frame.
    if (Time::frameCount() != onFrame) return;
    // The completion callback captures this, so the component has to be alive when the tween
    // completes.
    tween = Tweens::Move(transform(), {6, 0, 0}, 1).SetEase(Ease::Linear).OnComplete([this] { done = true; });
  }
};

TEST_F(TweenTest, RunsItsDurationFromTheFrameThatStartedIt) {
  Mover* m = go->AddComponent<Mover>();
  // The next frame to run carries this number, so the tween starts inside the Update of that
  // frame.
  m->onFrame = engine.frameCount + 1;
  Frames(1);  // the starting frame takes no time off the tween
  EXPECT_TRUE(m->tween.IsPlaying());
  ExpectVec(t().position(), {0, 0, 0});
  // Frames last 1/60 s, so 30 of them cover half of the one second move: 3 of 6 units.
  Frames(30);
  ExpectVec(t().position(), {3, 0, 0}, 1e-3f);
  // This brings the total to 59 counted frames, one short of the end. The next one completes the
  // tween.
  Frames(29);
  EXPECT_FALSE(m->done);
  Frames(1);
  EXPECT_TRUE(m->done);
  EXPECT_TRUE(m->tween.IsComplete());
  EXPECT_FALSE(m->tween.IsActive());
  ExpectVec(t().position(), {6, 0, 0});
}

TEST_F(TweenTest, ATweenStartedBetweenFramesCountsTheNextFrame) {
  // Started at load (or from a test body): the next frame's time is its own.
  float v = 0;
  // Unlike the tween that Mover starts during Update, this one is created outside a frame, so the
  // first frame already moves it by kFrame.
  Tweens::Value(0, 1, 1, [&](float x) { v = x; }).SetEase(Ease::Linear);
  Frames(1);
  EXPECT_NEAR(v, kFrame, 1e-5);
}

TEST_F(TweenTest, DefaultEaseIsOutQuadAndStartIsReadWhenTheTweenBegins) {
  t().localScale({2, 2, 2});
  // The start value is read when the delay ends, not when this call is made, so the 2 set above is
  // not used.
  Tween tw = Tweens::Scale(t(), 0, 1).SetDelay(0.5f);
  RunFor(0.25f);
  t().localScale({1, 1, 1});  // changed during the delay: the tween starts from here
  // The delay is just over at this point and the scale is still near 1. Half a second later
  // out-quad leaves 1 - 0.75 = 0.25, whereas a start from 2 would have left 0.5.
  RunFor(0.25f);
  ExpectVec(t().localScale(), {1, 1, 1}, 1e-3f);
  RunFor(0.5f);
  // Out-quad at half time has covered three quarters.
  EXPECT_NEAR(t().localScale().x, 0.25f, 0.02f);
  RunFor(0.6f);
  EXPECT_FALSE(tw.IsActive());
  ExpectVec(t().localScale(), {0, 0, 0});
}

TEST_F(TweenTest, TimeScaleStretchesTweensUnlessTheyIgnoreIt) {
  float scaled = 0, real = 0;
  Tweens::Value(0, 1, 1, [&](float v) { scaled = v; }).SetEase(Ease::Linear);
  Tweens::Value(0, 1, 1, [&](float v) { real = v; }).SetEase(Ease::Linear).SetIgnoreTimeScale();
  engine.timeScale = 0.5f;
  // Thirty frames are 0.5 s of real time and 0.25 s at half speed. With the scale at 0 the first
  // value stands still while the second runs on to its end.
  Frames(30);
  EXPECT_NEAR(scaled, 0.25f, 1e-3);
  EXPECT_NEAR(real, 0.5f, 1e-3);
  engine.timeScale = 0;
  Frames(30);
  EXPECT_NEAR(scaled, 0.25f, 1e-3);
  EXPECT_NEAR(real, 1, 1e-3);
}

TEST_F(TweenTest, ZeroDurationAppliesAtOnceInTheFrameAndCompletes) {
  int completions = 0;
  t().localScale({1, 1, 1});
  Tweens::Scale(t(), 0, 0).OnComplete([&] { ++completions; });
  // Nothing is applied inside the call itself. Even a tween without length waits for the next
  // frame.
  EXPECT_EQ(completions, 0);
  Frames(1);
  ExpectVec(t().localScale(), {0, 0, 0});
  EXPECT_EQ(completions, 1);
  // A zero-length tween followed by a real one: the second starts from the first's end.
  Tweens::Scale(t(), 0, 0);
  Tweens::Scale(t(), 1, 1).SetEase(Ease::Linear);
  // The first tween overwrites this 5 with 0 before the second one reads its start, so halfway the
  // scale is 0.5. A start from 5 would give 3.
  t().localScale({5, 5, 5});
  RunFor(0.5f);
  EXPECT_NEAR(t().localScale().x, 0.5f, 1e-2);
}

TEST_F(TweenTest, ADurationShorterThanAFrameEndsOnTheNextFrame) {
  Panel* bar = go->AddComponent<Panel>();
  bool done = false;
  struct Hit : MonoBehaviour {
    Panel* bar = nullptr;
    bool* done = nullptr;
    void Update() override {
      // The duration is a tenth of a frame. The callback copies the pointer to the flag instead of
      // capturing the component.
      if (bar) Tweens::FillAmount(*bar, 0.6f, 0.1f * Time::deltaTime()).SetEase(Ease::Linear).OnComplete([d = done] { *d = true; });
      // Clearing the pointer makes this start one tween, not one in each frame.
      bar = nullptr;
    }
  };
  Hit* hit = go->AddComponent<Hit>();
  hit->bar = bar;
  hit->done = &done;
  // The tween begins in the Update of this frame, which takes no time off it, so the bar has not
  // moved yet.
  Frames(1);
  EXPECT_FLOAT_EQ(bar->fill, 1);
  EXPECT_FALSE(done);
  Frames(1);  // the bar jumps on the next frame
  EXPECT_FLOAT_EQ(bar->fill, 0.6f);
  EXPECT_TRUE(done);
}

TEST_F(TweenTest, FadeAndFillDriveInterfaceElements) {
  Panel* panel = go->AddComponent<Panel>();
  Tweens::Fade(*panel, 1, 0.5f).SetEase(Ease::Linear);
  Tweens::FillAmount(*panel, 0.2f, 0.5f).SetEase(Ease::Linear);
  RunFor(0.25f);
  EXPECT_NEAR(panel->opacity, 0.5f, 1e-3);
  EXPECT_NEAR(panel->fill, 0.6f, 1e-3);
  // Both tweens count under the same target, although one drives opacity and the other fill.
  EXPECT_EQ(Tweens::ActiveCount(*panel), 2);
  // A completing kill returns how many tweens it ended and puts their end values in place, here 1
  // and 0.2 from halfway.
  EXPECT_EQ(Tweens::Kill(*panel, true), 2);
  EXPECT_FLOAT_EQ(panel->opacity, 1);
  EXPECT_FLOAT_EQ(panel->fill, 0.2f);
}

TEST_F(TweenTest, LoopsRestartAndYoyo) {
  std::vector<float> restart, yoyo;
  int steps = 0;
  bool done = false;
  // Two runs of 0.5 s take 60 frames in all. Each update is appended, so back() is the latest
  // value.
  Tweens::Value(0, 1, 0.5f, [&](float v) { restart.push_back(v); }).SetEase(Ease::Linear).SetLoops(2);
  Tweens::Value(0, 1, 0.5f, [&](float v) { yoyo.push_back(v); })
      .SetEase(Ease::Linear)
      .SetLoops(2, LoopType::Yoyo)
      .OnStepComplete([&] { ++steps; })
      .OnComplete([&] { done = true; });
  // 45 frames are 0.75 s, halfway through the second run, where both loop types pass 0.5. The next
  // 9 frames reach 0.4 s of that run, which is 0.8 restarting and 0.2 returning.
  Frames(45);  // half into the second run
  EXPECT_NEAR(restart.back(), 0.5f, 1e-3);
  EXPECT_NEAR(yoyo.back(), 0.5f, 1e-3);
  Frames(9);
  EXPECT_NEAR(restart.back(), 0.8f, 1e-3);  // going up again
  EXPECT_NEAR(yoyo.back(), 0.2f, 1e-3);     // coming back
  // One frame more than the 60 needed. The step callback has fired at the end of both runs, the
  // last one included.
  Frames(7);
  EXPECT_FLOAT_EQ(restart.back(), 1);
  EXPECT_FLOAT_EQ(yoyo.back(), 0);  // an even yoyo ends where it began
  EXPECT_EQ(steps, 2);
  EXPECT_TRUE(done);
}

TEST_F(TweenTest, EndlessYoyoKeepsGoingBackAndForth) {
  t().localPosition({0, 1, 0});
  // A loop count of -1 repeats without end. Each direction counts as one loop, so 600 frames, or
  // 10 s, give about 33 loops of 0.3 s.
  Tween hover = Tweens::LocalMoveY(t(), 1.2f, 0.3f).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);
  // Both start outside the range of the motion, so the first frame replaces them.
  float lo = 10, hi = -10;
  for (int i = 0; i < 600; ++i) {
    Frames(1);
    lo = std::min(lo, t().localPosition().y);
    hi = std::max(hi, t().localPosition().y);
  }
  EXPECT_TRUE(hover.IsActive());
  EXPECT_NEAR(lo, 1.0f, 1e-3);
  EXPECT_NEAR(hi, 1.2f, 1e-3);
  EXPECT_GT(hover.CompletedLoops(), 30);
}

TEST_F(TweenTest, KillWithAndWithoutCompleting) {
  int arrived = 0;
  t().position({0, 0, 0});
  Tween a = Tweens::Move(t(), {4, 0, 0}, 1).OnComplete([&] { ++arrived; });
  RunFor(0.25f);
  const Vector3 mid = t().position();
  a.Kill();
  // Longer than the 0.75 s that were left, so a tween that was still alive would have moved the
  // object and run its callback.
  RunFor(1);
  EXPECT_EQ(arrived, 0);  // its arrival action does not run
  ExpectVec(t().position(), mid);

  Tween b = Tweens::Move(t(), {0, 0, 9}, 1).OnComplete([&] { ++arrived; });
  b.Kill(true);  // before it even began
  EXPECT_EQ(arrived, 1);
  ExpectVec(t().position(), {0, 0, 9});
  // The handle now refers to a tween that has ended, and killing it again changes nothing.
  b.Kill(true);
  EXPECT_EQ(arrived, 1);  // once only
}

TEST_F(TweenTest, KillByTargetLeavesOtherTargetsRunning) {
  GameObject* other = GameObject::Create("other");
  Tweens::Scale(t(), 2, 1);
  Tweens::Move(t(), {1, 1, 1}, 1);
  // This tween targets another transform, so killing by the first one must not touch it.
  Tween kept = Tweens::Scale(other->transform(), 3, 1);
  EXPECT_EQ(Tweens::ActiveCount(t()), 2);
  EXPECT_EQ(Tweens::Kill(t()), 2);
  EXPECT_EQ(Tweens::ActiveCount(t()), 0);
  EXPECT_TRUE(kept.IsActive());
  // Through the object: its transform's tweens.
  EXPECT_EQ(Tweens::Kill(*other, true), 1);
  EXPECT_FALSE(kept.IsActive());
  EXPECT_FLOAT_EQ(other->transform().localScale().x, 3);
}

TEST_F(TweenTest, DiesSilentlyWithItsTarget) {
  Panel* panel = go->AddComponent<Panel>();
  int calls = 0;
  Tween move = Tweens::Move(t(), {1, 0, 0}, 0.5f).OnComplete([&] { ++calls; });
  Tween fade = Tweens::Fade(*panel, 1, 0.5f).OnComplete([&] { ++calls; });
  // A value tween has no target of its own. Passing go ties its life to that object, so it ends
  // together with the other two.
  Tween value = Tweens::Value(0, 1, 0.5f, [&](float) {}, go).OnComplete([&] { ++calls; });
  Frames(5);
  Destroy(go);
  Frames(1);
  EXPECT_FALSE(move.IsActive());
  EXPECT_FALSE(fade.IsActive());
  EXPECT_FALSE(value.IsActive());
  // Runs past the original end of each tween, so a late completion would show in calls.
  RunFor(1);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
  move.Kill(true);  // a completing kill on a dead target does nothing
  EXPECT_EQ(calls, 0);
}

TEST_F(TweenTest, CompletionMayStartTheNextTween) {
  // Grow, then shrink back when that completes (the merge pulse).
  t().localScale({1, 1, 1});
  // The callback starts a new tween on the same target while the first one is completing, so the
  // tween system must accept additions during its own update.
  Tweens::Scale(t(), 1.5f, 0.2f).SetEase(Ease::Linear).OnComplete([this] {
    Tweens::Scale(t(), 1, 0.2f).SetEase(Ease::Linear);
  });
  RunFor(0.2f);
  EXPECT_NEAR(t().localScale().x, 1.5f, 1e-3);
  // Half of the way back from 1.5 to 1 gives 1.25.
  RunFor(0.1f);
  EXPECT_NEAR(t().localScale().x, 1.25f, 0.02f);
  RunFor(0.2f);
  EXPECT_NEAR(t().localScale().x, 1, 1e-4);
}

TEST_F(TweenTest, ErrorsInCallbacksAreLoggedAndOtherTweensGoOn) {
  float other = 0;
  // Both tweens have zero length and complete in the same frame. The one that throws is created
  // first, so the second shows that the update carries on after the error.
  Tweens::Value(0, 1, 0, [](float) {}).OnComplete([] { throw std::runtime_error("boom"); });
  Tweens::Value(0, 1, 0, [&](float v) { other = v; });
  Frames(1);
  EXPECT_EQ(other, 1);
  EXPECT_EQ(log.Count(LogLevel::Error, "boom"), 1);
}

TEST_F(TweenTest, RotationsTurnTheShortWayAndLocalOnesKeepTheParent) {
  t().localEulerAngles({0, 90, 0});
  Tweens::LocalRotate(t(), {0, 0, 0}, 0.3f).SetEase(Ease::Linear);
  RunFor(0.15f);
  EXPECT_NEAR(t().localEulerAngles().y, 45, 0.1);
  RunFor(0.2f);
  // A quaternion and its negative are the same rotation, so the absolute value of the dot product
  // is compared. A result of 1 means no rotation is left.
  EXPECT_NEAR(glm::abs(glm::dot(t().localRotation(), Quaternion(1, 0, 0, 0))), 1, 1e-5);

  // From 10 degrees to -105 (255): the short way passes through 0, not 180.
  GameObject* door = GameObject::Create("door");
  door->transform().eulerAngles({0, 10, 0});
  Tweens::Rotate(door->transform(), {0, -105, 0}, 1).SetEase(Ease::Linear);
  RunFor(0.5f);
  const float y = door->transform().eulerAngles().y;
  // The turn covers -115 degrees, so halfway it stands at 10 - 57.5 = -47.5, which reads back as
  // 312.5. The long way round would be at 132.5 here.
  EXPECT_NEAR(y, 360 - 47.5f, 0.2);
  RunFor(0.6f);
  EXPECT_NEAR(door->transform().eulerAngles().y, 255, 0.1);

  GameObject* parent = GameObject::Create("parent");
  parent->transform().eulerAngles({0, 90, 0});
  // With the parent turned by 90 degrees, local and world rotation differ. A tween that wrote the
  // world rotation would not leave local angles of (30, 0, 0).
  t().SetParent(&parent->transform());
  Tweens::LocalRotateQuaternion(t(), EulerToQuaternion({30, 0, 0}), 0);
  Frames(1);
  ExpectVec(t().localEulerAngles(), {30, 0, 0}, 1e-2f);
}

TEST_F(TweenTest, AxisMovesLeaveTheOtherAxesFree) {
  t().position({1, 2, 3});
  Tweens::MoveY(t(), 5, 1).SetEase(Ease::Linear);
  RunFor(0.5f);
  // Keeps the y that the tween has reached and changes the other two. The tween must write y
  // alone, or it would pull x and z back to 1 and 3.
  t().position({7, t().position().y, 8});  // other code moves x and z meanwhile
  RunFor(0.6f);
  ExpectVec(t().position(), {7, 5, 8});
}

TEST_F(TweenTest, PreparedTweensRunBeforeLaterAnimationSystems) {
  // Registers the tween step ahead of the stage function added below. That function then sees the
  // tween's result within the same frame.
  Tweens::Prepare(engine);
  // Neither the start value 0 nor the end value 1, so a stage function that did not run would be
  // noticed.
  float seen = -1;
  t().localScale({0, 0, 0});
  engine.AddStage(Stage::Animation, [&] { seen = t().localScale().x; });  // an animator, say
  Tweens::Scale(t(), 1, 0);
  Frames(1);
  EXPECT_EQ(seen, 1);
}

TEST_F(TweenTest, TweensEndWithTheirEngine) {
  Tween survivor;
  {
    Engine other;
    // Create() puts the object into the current engine, which is other while it lives.
    GameObject* g = GameObject::Create("g");
    survivor = Tweens::Scale(g->transform(), 2, 1);
    // A tenth of a one second tween, so it is still running when its engine is destroyed.
    other.Frame(0.1f);
    EXPECT_EQ(Tweens::ActiveCount(), 1);
  }
  // The handle outlives both the tween and the engine, and must report that it is inactive.
  EXPECT_FALSE(survivor.IsActive());
  EXPECT_EQ(Tweens::ActiveCount(), 0);  // the fixture's engine has none
}
