// Euler angles, world pose through parents, and re-parenting.
#include <gtest/gtest.h>

#include <functional>

#include "support/scene_fixture.h"

using namespace engine;

namespace {

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(EulerTest, RoundTripsAndFollowsZThenXThenY) {
  const Vector3 cases[] = {{0, 0, 0}, {30, 0, 0}, {0, 90, 0}, {10, 20, 30}, {350, 180, 45}, {0, 270, 90}};
  for (const Vector3& e : cases) {
    Quaternion q = EulerToQuaternion(e);
    Quaternion back = EulerToQuaternion(QuaternionToEuler(q));
    EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-5f) << e.x << "," << e.y << "," << e.z;
  }
  ExpectNear(QuaternionToEuler(EulerToQuaternion({10, 20, 30})), {10, 20, 30});
  ExpectNear(QuaternionToEuler(EulerToQuaternion({-90, 0, 0})), {270, 0, 0});
  // Yaw of 90 degrees turns +z (forward) to +x.
  ExpectNear(EulerToQuaternion({0, 90, 0}) * Vector3(0, 0, 1), {1, 0, 0});
  // z is applied first, then x: rolling then pitching moves +x up-front.
  ExpectNear(EulerToQuaternion({90, 0, 90}) * Vector3(1, 0, 0), glm::angleAxis(glm::radians(90.f), Vector3(1, 0, 0)) *
                                                                     Vector3(0, 1, 0));
}

class TransformTest : public testing_support::SceneTest {};

TEST_F(TransformTest, WorldPoseThroughParentsAndReparentingKeepsIt) {
  GameObject *p = nullptr, *c = nullptr;
  Load([&](Scene& s) {
    p = s.CreateGameObject("p");
    c = s.CreateGameObject("c");
  });
  p->transform().position({10, 0, 0});
  p->transform().eulerAngles({0, 90, 0});
  p->transform().localScale({2, 2, 2});
  c->transform().position({1, 2, 3});
  c->transform().SetParent(&p->transform());
  ExpectNear(c->transform().position(), {1, 2, 3});
  ExpectNear(c->transform().localScale(), {0.5f, 0.5f, 0.5f});
  ExpectNear(c->transform().eulerAngles(), {0, 0, 0});

  p->transform().Translate({0, 5, 0});
  ExpectNear(c->transform().position(), {1, 7, 3});

  c->transform().SetParent(nullptr, false);
  ExpectNear(c->transform().position(), c->transform().localPosition());
  EXPECT_EQ(engine.activeScene().GetRootGameObjects().back(), c);
  EXPECT_EQ(c->transform().GetSiblingIndex(), 1);

  c->transform().SetParent(&p->transform());
  p->transform().SetParent(&c->transform());  // a cycle is refused
  EXPECT_EQ(p->transform().parent(), nullptr);
  EXPECT_TRUE(c->transform().IsChildOf(&p->transform()));
  EXPECT_EQ(p->transform().Find("c"), &c->transform());
}

// Writing the value a transform holds (an animation resting on a key) leaves
// its pose version and its children's alone; any other value moves them on.
TEST_F(TransformTest, WritingTheHeldValueChangesNothing) {
  GameObject *p = nullptr, *c = nullptr;
  Load([&](Scene& s) {
    p = s.CreateGameObject("p");
    c = s.CreateGameObject("c");
  });
  c->transform().SetParent(&p->transform());
  Transform& t = p->transform();
  t.localPosition({1, 2, 3});
  t.localRotation(glm::angleAxis(0.5f, Vector3(0, 1, 0)));
  t.localScale({2, 2, 2});
  struct Case {
    const char* write;
    std::function<void()> same, other;
  };
  const Quaternion held = t.localRotation();
  const Case cases[] = {
      {"position", [&] { t.localPosition({1, 2, 3}); }, [&] { t.localPosition({1, 2, 3.5f}); }},
      {"rotation", [&] { t.localRotation(held); }, [&] { t.localRotation(glm::angleAxis(0.6f, Vector3(0, 1, 0))); }},
      {"scale", [&] { t.localScale({2, 2, 2}); }, [&] { t.localScale({2, 2, -2}); }},
      {"minus zero", [&] { t.localPosition({1, 2, 3}); }, [&] { t.localPosition({-0.0f, 2, 3}); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.write);
    t.localPosition({1, 2, 3});
    t.localRotation(held);
    t.localScale({2, 2, 2});
    (void)c->transform().position();
    const std::uint64_t mine = t.poseVersion(), child = c->transform().poseVersion();
    k.same();
    EXPECT_EQ(t.poseVersion(), mine);
    EXPECT_EQ(c->transform().poseVersion(), child);
    k.other();
    EXPECT_NE(t.poseVersion(), mine);
    EXPECT_NE(c->transform().poseVersion(), child);
  }
}

// The same for a world rotation written again under a turned parent (a card
// kept upright on its owner every frame): the second write is the held value.
TEST_F(TransformTest, WritingTheHeldWorldRotationChangesNothing) {
  GameObject *p = nullptr, *c = nullptr, *g = nullptr;
  Load([&](Scene& s) {
    p = s.CreateGameObject("p");
    c = s.CreateGameObject("c");
    g = s.CreateGameObject("g");
  });
  c->transform().SetParent(&p->transform());
  g->transform().SetParent(&c->transform());
  p->transform().localRotation(glm::angleAxis(0.7f, glm::normalize(Vector3(1, 2, 0))));
  const Quaternion upright(1, 0, 0, 0);
  c->transform().rotation(upright);
  (void)g->transform().position();
  const std::uint64_t mine = c->transform().poseVersion(), child = g->transform().poseVersion();
  c->transform().rotation(upright);
  EXPECT_EQ(c->transform().poseVersion(), mine);
  EXPECT_EQ(g->transform().poseVersion(), child);
  EXPECT_NEAR(std::abs(glm::dot(c->transform().rotation(), upright)), 1.0f, 1e-5f);
  // The parent turning makes the same world rotation a new local one.
  p->transform().localRotation(glm::angleAxis(0.2f, Vector3(0, 1, 0)));
  const std::uint64_t moved = c->transform().poseVersion();
  c->transform().rotation(upright);
  EXPECT_NE(c->transform().poseVersion(), moved);
  EXPECT_NEAR(std::abs(glm::dot(g->transform().rotation(), upright)), 1.0f, 1e-5f);
}

// The world pose is kept between reads: every way of changing a transform or
// one above it must show in the next read, and in the pose version.
TEST_F(TransformTest, KeptWorldPoseFollowsEveryChangeAbove) {
  GameObject *a = nullptr, *b = nullptr, *c = nullptr, *other = nullptr;
  Load([&](Scene& s) {
    a = s.CreateGameObject("a");
    b = s.CreateGameObject("b");
    c = s.CreateGameObject("c");
    other = s.CreateGameObject("other");
  });
  b->transform().SetParent(&a->transform());
  c->transform().SetParent(&b->transform());
  c->transform().localPosition({1, 0, 0});
  ExpectNear(c->transform().position(), {1, 0, 0});
  const std::uint64_t seen = c->transform().poseVersion();
  ExpectNear(c->transform().position(), {1, 0, 0});
  EXPECT_EQ(c->transform().poseVersion(), seen);  // reading changes nothing

  a->transform().localPosition({0, 2, 0});
  EXPECT_NE(c->transform().poseVersion(), seen);
  ExpectNear(c->transform().position(), {1, 2, 0});
  // A second change before any read still reaches the grandchild.
  a->transform().localPosition({0, 3, 0});
  b->transform().localEulerAngles({0, 90, 0});
  ExpectNear(c->transform().position(), {0, 3, -1});
  ExpectNear(c->transform().forward(), {1, 0, 0});
  a->transform().localScale({2, 2, 2});
  ExpectNear(c->transform().position(), {0, 3, -2});
  ExpectNear(c->transform().lossyScale(), {2, 2, 2});
  ExpectNear(Vector3(c->transform().localToWorldMatrix()[3]), {0, 3, -2});

  // Moving under another parent without keeping the world pose.
  other->transform().position({5, 0, 0});
  b->transform().SetParent(&other->transform(), false);
  ExpectNear(c->transform().position(), {5, 0, -1});
  ExpectNear(c->transform().lossyScale(), {1, 1, 1});
  // Setting the world pose of a child whose parent changed unread.
  other->transform().position({6, 0, 0});
  c->transform().position({0, 0, 0});
  ExpectNear(c->transform().localPosition(), {0, 0, -6});
  ExpectNear(c->transform().position(), {0, 0, 0});
}

}  // namespace

