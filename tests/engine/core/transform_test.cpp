// Euler angles, world pose through parents, and re-parenting.
#include <gtest/gtest.h>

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

}  // namespace
