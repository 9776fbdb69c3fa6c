// Frame time, scaled time, the clamp of long frames and fixed steps.
#include <gtest/gtest.h>

#include "support/scene_fixture.h"

using namespace engine;

namespace {

class TimeTest : public testing_support::SceneTest {};

TEST_F(TimeTest, ScaledAndUnscaledTimeAndTheLongFrameClamp) {
  Load([](Scene&) {});
  engine.Frame(0.1f);
  EXPECT_FLOAT_EQ(Time::deltaTime(), 0.1f);
  EXPECT_EQ(Time::frameCount(), 1);
  Time::timeScale(2);
  engine.Frame(0.1f);
  EXPECT_FLOAT_EQ(Time::deltaTime(), 0.2f);
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.1f);
  // Scaled time is 0.1 + 0.1 * 2 = 0.3, while unscaled time is 0.1 + 0.1 = 0.2.
  EXPECT_NEAR(Time::time(), 0.3f, 1e-6);
  EXPECT_NEAR(Time::unscaledTime(), 0.2f, 1e-6);
  Time::timeScale(1);
  engine.Frame(2.0f);  // a stall: game time advances at most a third of a second
  EXPECT_FLOAT_EQ(Time::deltaTime(), 1.0f / 3.0f);
  // The real clock is not clamped: 0.1 + 0.1 + 2.0 = 2.2 s.
  EXPECT_NEAR(Time::realtimeSinceStartup(), 2.2f, 1e-5);
  EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
  Application::targetFrameRate(60);
  EXPECT_EQ(Application::targetFrameRate(), 60);
}

TEST_F(TimeTest, FixedStepsFollowScaledTime) {
  struct Steps : MonoBehaviour {
    int n = 0;
    void FixedUpdate() override { ++n; }
  };
  Steps* s = nullptr;
  Load([&](Scene& sc) { s = sc.CreateGameObject("s")->AddComponent<Steps>(); });
  Time::timeScale(0.5f);
  Frames(60);
  // 60 frames at half speed are 0.5 s of scaled time, and 0.5 / 0.02 = 25 fixed steps.
  EXPECT_EQ(s->n, 25);
  Time::timeScale(0);
  Frames(60);
  EXPECT_EQ(s->n, 25);
}

}  // namespace

namespace {

// The animator joins first but has order 100, so it runs after both tweens, which share the
// default order and keep their joining order. The camera callback belongs to a later stage.
TEST(StageTest, SystemsOfAStageRunByOrderThenByJoining) {
  engine::Engine e;
  std::vector<std::string> calls;
  e.AddStage(engine::Stage::Animation, [&] { calls.push_back("animator"); }, 100);
  e.AddStage(engine::Stage::Animation, [&] { calls.push_back("tween"); });
  e.AddStage(engine::Stage::Animation, [&] { calls.push_back("tween 2"); });
  const int late = e.AddStage(engine::Stage::Camera, [&] { calls.push_back("camera"); });
  e.Frame(0.1f);
  EXPECT_EQ(calls, (std::vector<std::string>{"tween", "tween 2", "animator", "camera"}));
  // AddStage returns the handle that removal needs; the three Animation callbacks stay.
  e.RemoveStage(late);
  calls.clear();
  e.Frame(0.1f);
  EXPECT_EQ(calls.size(), 3u);
}

}  // namespace
