/*
 * Runs particle systems through real frames of a loaded scene and checks their counts, ages,
 * positions and play state. Each system is built on an inactive object, configured, and only then
 * activated, because activation is what starts one that plays on awake. Frames and RunFor then
 * move the scene's time on, and emission, ageing and motion follow scaled time. Expected counts
 * allow a particle or so of slack where an emission may fall on either side of a frame boundary.
 */
#include "engine/effects/particle_system.h"

#include <gtest/gtest.h>

#include "engine/core/random.h"
#include "support/scene_fixture.h"

namespace {

using namespace engine;

class ParticleTest : public testing_support::SceneTest {
 protected:
  // A system made inside a running scene; `setup` runs before it activates.
  ParticleSystem* Make(const std::function<void(ParticleSystem&)>& setup) {
    GameObject* go = GameObject::Create("Effect");
    go->SetActive(false);
    auto* ps = go->AddComponent<ParticleSystem>();
    // With no steady emission, a test's particles come only from the bursts or the rate it sets
    // itself.
    ps->rateOverTime = 0;
    ps->startLifetime = 1;
    setup(*ps);
    go->SetActive(true);
    return ps;
  }
  void SetUp() override { Load([](Scene&) {}); }
};

TEST_F(ParticleTest, ABurstPlaysOnAwakeAndTheRunEndsWithItsParticles) {
  ParticleSystem* ps = Make([](ParticleSystem& p) {
    p.looping = false;
    p.duration = 1;
    p.startLifetime = 0.5f;
    p.bursts = {{0, 12}};
  });
  EXPECT_TRUE(ps->isPlaying());
  Frames(1);
  EXPECT_EQ(ps->particleCount(), 12);
  // 0.6 s outlasts the 0.5 s lifetime but not the 1 s duration, so the system is empty yet still
  // playing.
  RunFor(0.6f);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_TRUE(ps->isPlaying());  // the run lasts its duration
  RunFor(0.5f);
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_TRUE(ps->isStopped());
  // Played again (a later merge replays the effect): the burst comes again.
  ps->Play();
  Frames(1);
  EXPECT_EQ(ps->particleCount(), 12);
}

TEST_F(ParticleTest, EmissionRateAndLoopingBurstsOverTime) {
  ParticleSystem* ps = Make([](ParticleSystem& p) {
    p.rateOverTime = 30;
    p.startLifetime = 100;
    p.duration = 1;
    p.bursts = {{0.5f, 5, 2, 0.1f}};  // 5 at 0.5 s and 5 at 0.6 s of each cycle
  });
  RunFor(1.0f);
  EXPECT_NEAR(ps->particleCount(), 30 + 10, 1);
  RunFor(1.0f);
  // The second cycle repeats the first: 2 * (30 + 10) = 80. The lifetime of 100 s keeps any
  // particle from dying meanwhile.
  EXPECT_NEAR(ps->particleCount(), 80, 1);
  ps->maxParticles = 81;
  RunFor(1.0f);
  // A third cycle would reach 120; the cap stops emission at 81.
  EXPECT_EQ(ps->particleCount(), 81);
}

TEST_F(ParticleTest, SpeedGravityAndValuesOverLifetime) {
  ParticleSystem* ps = Make([](ParticleSystem& p) {
    p.startSpeed = 0;
    p.gravityModifier = 1;
    p.startLifetime = 2;
    p.startSize = 4;
    p.startColor = Color(1, 0.5f, 0, 1);
    p.sizeOverLifetime = Curve::Linear(1, 0);
    p.colorOverLifetime = Gradient::FromTo(Color(1, 1, 1, 1), Color(1, 1, 1, 0));
    p.bursts = {{0, 1}};
    p.simulationSpace = SimulationSpace::World;
  });
  // Moved after activation but before the first frame, so the burst is emitted at height 10. In
  // world space the particle then falls on its own.
  ps->transform().position({0, 10, 0});
  Frames(1);
  ASSERT_EQ(ps->particleCount(), 1);
  RunFor(1.0f);
  const Particle& p = ps->particles().front();
  EXPECT_NEAR(p.age, 1.0f, 0.02f);
  // Falls about g t^2 / 2 under gravity (stepwise, within a frame's error).
  EXPECT_NEAR(ps->WorldPosition(p).y, 10 - 9.81f / 2, 0.2f);
  // At age 1 of 2 the curve from 1 to 0 gives 0.5, which scales the start size: 4 * 0.5 = 2.
  EXPECT_NEAR(p.size, 2, 0.05f);
  EXPECT_NEAR(p.color.a, 0.5f, 0.02f);
  // The gradient multiplies the start colour: its green stays 1, so 0.5 is unchanged, while its
  // alpha halves.
  EXPECT_EQ(p.color.g, 0.5f);

  // Speed along the cone's axis, the object's up: turned on its side, sideways.
  ParticleSystem* jet = Make([](ParticleSystem& q) {
    q.startSpeed = 3;
    // A cone of angle 0 has no spread, so the direction is exact.
    q.shapeAngle = 0;
    q.bursts = {{0, 1}};
  });
  // A turn of -90 degrees about z takes up (+y) to +x, so 3 units/s for 0.5 s gives x = 1.5 and no
  // height.
  jet->transform().localEulerAngles({0, 0, -90});
  Frames(1);
  RunFor(0.5f);
  const Vector3 at = jet->WorldPosition(jet->particles().front());
  EXPECT_NEAR(at.x, 1.5f, 0.1f);
  EXPECT_NEAR(at.y, 0, 1e-3f);
}

TEST_F(ParticleTest, RunsOnScaledTime) {
  ParticleSystem* ps = Make([](ParticleSystem& p) {
    p.startLifetime = 10;
    p.bursts = {{0, 1}};
  });
  Frames(1);  // emitted at the end of this frame's step, at age 0
  Time::timeScale(0.5f);
  Frames(60);
  // 60 frames at half speed age the particle by 60 / 60 * 0.5 = 0.5 s.
  EXPECT_NEAR(ps->particles().front().age, 0.5f, 1e-3f);
  Time::timeScale(0);
  Frames(60);
  EXPECT_NEAR(ps->particles().front().age, 0.5f, 1e-3f);
  Time::timeScale(1);
}

TEST_F(ParticleTest, SeededRunsRepeat) {
  auto run = [&] {
    // Seeded before the system is made, so both runs draw their sphere positions from the same
    // random state.
    Random::InitState(42);
    ParticleSystem* ps = Make([](ParticleSystem& p) {
      p.shape = EmitterShape::Sphere;
      p.shapeRadius = 1;
      p.bursts = {{0, 20}};
    });
    Frames(10);
    std::vector<Vector3> out;
    for (const auto& p : ps->particles()) out.push_back(p.position);
    Destroy(&ps->gameObject());
    return out;
  };
  const auto a = run();
  const auto b = run();
  ASSERT_EQ(a.size(), 20u);
  EXPECT_EQ(a, b);
  // Two particles of one burst differ, so the equality above is not just every position being the
  // same.
  EXPECT_NE(a[0], a[1]);
}

TEST_F(ParticleTest, StopPlayAndDeactivation) {
  ParticleSystem* ps = Make([](ParticleSystem& p) {
    p.playOnAwake = false;
    p.rateOverTime = 60;
    p.startLifetime = 10;
  });
  Frames(10);
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_EQ(ps->particleCount(), 0);
  ps->Play();
  ps->Play();  // a second Play does not restart the run
  Frames(30);
  const int n = ps->particleCount();
  // 30 frames are 0.5 s, and 60 per second gives 30 particles.
  EXPECT_NEAR(n, 30, 1);
  ps->Stop();
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_FALSE(ps->isEmitting());
  Frames(10);
  EXPECT_EQ(ps->particleCount(), n);  // the living ones fly on
  ps->Stop(true, StopBehavior::StopEmittingAndClear);
  EXPECT_EQ(ps->particleCount(), 0);
  // Children play with their parent; hiding the object clears them.
  GameObject* child = GameObject::Create("Sparks");
  child->transform().SetParent(&ps->transform());
  auto* sparks = child->AddComponent<ParticleSystem>();
  // With play on awake off, only the parent's Play can start the child.
  sparks->playOnAwake = false;
  ps->Play();
  EXPECT_TRUE(sparks->isPlaying());
  Frames(5);
  ps->gameObject().SetActive(false);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(sparks->isPlaying());
  Frames(5);
  EXPECT_EQ(ps->particleCount(), 0);
  // The content's named method plays it.
  ps->gameObject().SetActive(true);
  // Stopped first, so that only the message can account for the system playing.
  ps->Stop();
  EXPECT_EQ(ps->gameObject().SendMessage("Play"), 1);
  EXPECT_TRUE(ps->isPlaying());
}

TEST_F(ParticleTest, StartDelayHoldsTheFirstParticles) {
  ParticleSystem* ps = Make([](ParticleSystem& p) {
    p.startDelay = 0.5f;
    p.bursts = {{0, 3}};
  });
  // The burst's time 0 counts from the end of the delay: nothing at 0.4 s, all three by 0.6 s.
  RunFor(0.4f);
  EXPECT_EQ(ps->particleCount(), 0);
  RunFor(0.2f);
  EXPECT_EQ(ps->particleCount(), 3);
}

}  // namespace

namespace {

TEST_F(ParticleTest, AClonedTemplateStartsPlayingWithItsSettings) {
  // Made among the engine's assets, not in the running scene, so play on awake does not start it
  // even as frames pass.
  GameObject* tpl = engine.assets().CreateGameObject("MergeEffect");
  auto* src = tpl->AddComponent<ParticleSystem>();
  src->rateOverTime = 0;
  src->bursts = {{0, 7}};
  src->sizeOverLifetime = Curve::Linear(1, 0.5f);
  src->material = std::make_shared<Material>();
  Frames(2);
  EXPECT_FALSE(src->isPlaying());  // templates never run
  GameObject* anchor = GameObject::Create("Anchor");
  GameObject* copy = Instantiate(tpl, &anchor->transform());
  auto* ps = copy->GetComponent<ParticleSystem>();
  EXPECT_TRUE(ps->isPlaying());
  Frames(1);
  EXPECT_EQ(ps->particleCount(), 7);
  // The copy has the curve with both its keys.
  EXPECT_EQ(ps->sizeOverLifetime.keys.size(), 2u);
  // The material is shared: the copy points to the same object, so a change to it would show in
  // template and copies alike.
  EXPECT_EQ(ps->material, src->material);
  EXPECT_EQ(src->particleCount(), 0);
}

}  // namespace
