#include "engine/effects/trail_renderer.h"

#include <gtest/gtest.h>

#include "support/scene_fixture.h"

namespace {

using namespace engine;

class TrailTest : public testing_support::SceneTest {
 protected:
  void SetUp() override {
    Load([this](Scene&) {
      GameObject* go = GameObject::Create("Weapon");
      trail = go->AddComponent<TrailRenderer>();
      trail->time = 0.5f;
      trail->minVertexDistance = 0.1f;
    });
  }
  // Moves the object one step along x per frame.
  void Move(int frames, float step) {
    for (int i = 0; i < frames; ++i) {
      trail->transform().Translate({step, 0, 0});
      Frames(1);
    }
  }
  TrailRenderer* trail = nullptr;
};

TEST_F(TrailTest, KeepsThePointsOfTheLastSeconds) {
  Move(10, 1);
  EXPECT_EQ(trail->positionCount(), 10);
  EXPECT_EQ(trail->points().back().position, Vector3(10, 0, 0));
  Move(60, 1);
  // Half a second at 60 frames a second.
  EXPECT_NEAR(trail->positionCount(), 31, 1);
  for (const auto& p : trail->points()) EXPECT_LE(engine.time - p.time, 0.5f + 1e-4f);
  // Small moves add no point; standing still lets the trail run out.
  Move(60, 0.01f);
  EXPECT_LE(trail->positionCount(), 6);
  Frames(40);
  EXPECT_EQ(trail->positionCount(), 0);
  EXPECT_NEAR(trail->WidthAt(0.5f), 0.05f, 1e-6f);
}

TEST_F(TrailTest, SwitchedOffItTakesNoPoints) {
  Move(5, 1);
  trail->enabled(false);
  Move(5, 1);
  EXPECT_EQ(trail->points().back().position, Vector3(5, 0, 0));
  trail->enabled(true);
  Move(1, 1);
  EXPECT_EQ(trail->points().back().position, Vector3(11, 0, 0));
  trail->emitting = false;
  Move(60, 1);
  EXPECT_EQ(trail->positionCount(), 0);
}

}  // namespace
