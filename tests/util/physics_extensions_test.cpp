// Ground test, body helpers: the cases where a slip in the geometry shows.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/physics/physics.h"
#include "support/scene_fixture.h"
#include "util/physics_extensions.h"

using namespace engine;
using namespace Template::Extensions;

namespace {

// Checks ground detection for capsules and spheres, and the velocity, rotation and constraint
// helpers of rigid bodies, in real physics scenes. The ground fixture turns a table row into a
// tilted box with a unit placed at a set gap above it and returns what IsGrounded answers. The
// body fixture makes one box free of gravity, and its tests set the starting velocity, rotation or
// constraints before they call a helper. The gaps are only hundredths of a unit or less, so the
// placement arithmetic has to be exact for the expected answers to hold.
class GroundTest : public testing_support::SceneTest {
 protected:
  enum class Shape { Capsule, Sphere, ShortCapsule };
  struct Case {
    const char* name;
    Shape shape;
    float slope;  // degrees of the ground about z
    float gap;    // extra height of the foot above resting contact
    float scale;
    bool body;    // a dynamic body of its own (its collider must not count)
    // Steepest ground in degrees that still counts; it is passed straight to IsGrounded.
    float limit;
    bool grounded;
  };

  // Ground whose top face passes through the origin, tilted by `slope`; the
  // collider is placed resting on it at x = z = 0, raised by gap.
  bool Run(const Case& c) {
    bool result = false;
    Collider* col = nullptr;
    Load([&](Scene&) {
      const Quaternion tilt = glm::angleAxis(glm::radians(c.slope), Vector3(0, 0, 1));
      GameObject* ground = GameObject::Create("Ground");
      ground->transform().rotation(tilt);
      // The box is 1 thick, so its centre goes half a unit down along the tilted normal. Lowering
      // it straight down would move the top face off the origin on a slope.
      ground->transform().position(tilt * Vector3(0, -0.5f, 0));
      ground->AddComponent<BoxCollider>()->size({40, 1, 40});

      GameObject* unit = GameObject::Create("Unit");
      unit->transform().localScale(Vector3(c.scale));
      const float r = 0.5f * c.scale;
      // Lowest sphere centre above the tilted plane, then the object's origin.
      const float sphereCentre = r / std::cos(glm::radians(c.slope)) + c.gap;
      if (c.shape == Shape::Sphere) {
        auto* s = unit->AddComponent<SphereCollider>();
        s->radius(0.5f);
        unit->transform().position({0, sphereCentre, 0});
        col = s;
      } else {
        auto* k = unit->AddComponent<CapsuleCollider>();
        k->radius(0.5f);
        k->height(c.shape == Shape::ShortCapsule ? 0.4f : 2.0f);
        // Half the height in world units, never less than the radius: a height of 0.4 with radius
        // 0.5 counts as 1, so half is 0.5. The next line goes from the lower sphere's centre down
        // to the foot and up to the origin; for the tall capsule on flat ground that is 0.5 - 0.5
        // + 1 = 1.
        const float half = std::max(k->height(), 2 * k->radius()) / 2 * c.scale;
        unit->transform().position({0, sphereCentre - r + half, 0});
        col = k;
      }
      if (c.body) unit->AddComponent<Rigidbody>()->isKinematic(true);
    });
    // No frame runs between loading and the query, so the new transforms are handed to physics
    // explicitly.
    Physics::SyncTransforms();
    // IsGrounded is called on the concrete collider type, and exactly one of the two casts
    // succeeds.
    if (auto* k = dynamic_cast<CapsuleCollider*>(col)) result = ColliderExtensionMethods::IsGrounded(*k, c.limit);
    if (auto* s = dynamic_cast<SphereCollider*>(col)) result = ColliderExtensionMethods::IsGrounded(*s, c.limit);
    return result;
  }
};

TEST_F(GroundTest, FlatSlopedAndTooHigh) {
  // Gaps of 0.005 and 0.05 bracket the contact tolerance. The two resting capsules on the 40
  // degree slope differ only in their limit, 45 against 30, so the angle alone decides between
  // them.
  const Case cases[] = {
      {"capsule on flat ground", Shape::Capsule, 0, 0, 1, false, 45, true},
      {"capsule just above flat ground", Shape::Capsule, 0, 0.005f, 1, false, 45, true},
      {"capsule too high", Shape::Capsule, 0, 0.05f, 1, false, 45, false},
      {"capsule with its own body", Shape::Capsule, 0, 0, 1, true, 45, true},
      {"capsule on a gentle slope", Shape::Capsule, 40, 0, 1, false, 45, true},
      {"capsule on a slope steeper than the limit", Shape::Capsule, 40, 0, 1, false, 30, false},
      {"capsule on a slope, too high", Shape::Capsule, 40, 0.05f, 1, false, 45, false},
      {"short capsule: height raised to the diameter", Shape::ShortCapsule, 0, 0, 1, false, 45, true},
      {"sphere on flat ground", Shape::Sphere, 0, 0, 1, false, 45, true},
      {"sphere too high", Shape::Sphere, 0, 0.05f, 1, false, 45, false},
      {"scaled sphere: radius in world units", Shape::Sphere, 20, 0, 2, false, 45, true},
      {"scaled sphere too high", Shape::Sphere, 0, 0.05f, 2, false, 45, false},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c), c.grounded) << c.name;
}

TEST_F(GroundTest, NothingBelow) {
  SphereCollider* s = nullptr;
  Load([&](Scene&) { s = GameObject::Create("Ball")->AddComponent<SphereCollider>(); });
  // The ball is the only collider in the scene, so a true answer would mean that it took itself
  // for ground.
  EXPECT_FALSE(ColliderExtensionMethods::IsGrounded(*s, 45));
}

class BodyTest : public testing_support::SceneTest {
 protected:
  // Without gravity only the helpers change the velocity. A mass other than 1 makes a result that
  // depends on mass stand out.
  void SetUp() override {
    Load([&](Scene&) {
      GameObject* go = GameObject::Create("Body");
      go->AddComponent<BoxCollider>();
      rb = go->AddComponent<Rigidbody>();
      rb->useGravity(false);
      rb->mass(4);
    });
    Frames(1);
  }
  Rigidbody* rb = nullptr;
};

TEST_F(BodyTest, JumpAlongTheBodysUpIsAVelocityChange) {
  rb->MoveRotation(glm::angleAxis(glm::radians(90.0f), Vector3(0, 0, 1)));  // up is now -x
  rb->velocity({0, 0, 2});
  // Adds 3 along the turned up, giving -3 on x, and leaves the 2 on z alone. As an impulse it
  // would give only -3 / 4 = -0.75.
  RigidbodyExtensionMethods::Jump(*rb, 3);  // not divided by the mass of 4
  const Vector3 v = rb->velocity();
  EXPECT_NEAR(v.x, -3, 1e-4f);
  EXPECT_NEAR(v.y, 0, 1e-4f);
  EXPECT_NEAR(v.z, 2, 1e-4f);
}

TEST_F(BodyTest, ChangeDirectionKeepsTheSpeed) {
  // The speed is 5, from 3 and 4, so turning it to -z must give (0, 0, -5).
  rb->velocity({3, 4, 0});
  RigidbodyExtensionMethods::ChangeDirection(*rb, {0, 0, -1});
  EXPECT_NEAR(rb->velocity().z, -5, 1e-4f);
  EXPECT_NEAR(glm::length(Vector3(rb->velocity().x, rb->velocity().y, 0)), 0, 1e-4f);
}

TEST_F(BodyTest, FreezeMasksReplaceTheConstraints) {
  struct Case {
    void (*freeze)(Rigidbody&);
    int mask;
  };
  for (const Case c : {Case{&RigidbodyExtensionMethods::FreezePosition, 14},
                       {&RigidbodyExtensionMethods::FreezeRotation, 112},
                       {&RigidbodyExtensionMethods::FreezeAll, 126}}) {
    // Starts with one position flag and one rotation flag set. A helper that added its mask to
    // these would keep a stray flag in the first two cases.
    rb->constraints(kFreezePositionY | kFreezeRotationZ);
    c.freeze(*rb);
    EXPECT_EQ(rb->constraints(), c.mask);
  }
}

TEST_F(BodyTest, RotateInWorldAndOwnSpace) {
  // A quaternion and its negative are the same rotation, so the absolute value of the dot product
  // is compared with 1.
  auto near = [](Quaternion a, Quaternion b) { return std::abs(glm::dot(a, b)) > 1 - 1e-5f; };
  const Quaternion yaw = EulerToQuaternion({0, 90, 0});
  // The rotation is set back to this yaw before each case, since the turns would otherwise add up.
  rb->MoveRotation(yaw);
  // The order of the product matters: the body's rotation times the turn differs from the turn
  // times the body's rotation.
  RigidbodyExtensionMethods::Rotate(*rb, Vector3(0, 0, 30), Space::World);
  EXPECT_TRUE(near(rb->rotation(), yaw * EulerToQuaternion({0, 0, 30})));

  // In its own space the angles are first turned by the body: (30, 0, 0)
  // under a quarter turn about y reads (0, 0, -30).
  rb->MoveRotation(yaw);
  RigidbodyExtensionMethods::Rotate(*rb, Vector3(30, 0, 0), Space::Self);
  EXPECT_TRUE(near(rb->rotation(), yaw * EulerToQuaternion({0, 0, -30})));

  rb->MoveRotation(yaw);
  // The axis form follows the same rule: the quarter turn about y carries the x axis to -z, hence
  // the expected axis (0, 0, -1).
  RigidbodyExtensionMethods::Rotate(*rb, Vector3(1, 0, 0), 30, Space::Self);
  EXPECT_TRUE(near(rb->rotation(), yaw * glm::angleAxis(glm::radians(30.0f), Vector3(0, 0, -1))));
  rb->MoveRotation(yaw);
  RigidbodyExtensionMethods::Rotate(*rb, Vector3(1, 0, 0), 30, Space::World);
  EXPECT_TRUE(near(rb->rotation(), yaw * glm::angleAxis(glm::radians(30.0f), Vector3(1, 0, 0))));
  EXPECT_TRUE(near(rb->transform().rotation(), rb->rotation()));  // the object follows at once
}

}  // namespace
