// Projections of the camera: round trips, rays, the viewport, the main camera.
#include <gtest/gtest.h>

#include "engine/camera/camera.h"
#include "support/scene_fixture.h"

using namespace engine;

namespace {
class CameraTest : public testing_support::SceneTest {
 protected:
  void SetUp() override {
    // The portrait size gives the round numbers used below: a centre of (360, 640) and an aspect
    // of 0.5625.
    Camera::SetScreenSize(720, 1280);
    Load([&](Scene& s) {
      GameObject* go = s.CreateGameObject("Main Camera");
      go->tag("MainCamera");
      cam = go->AddComponent<Camera>();
    });
  }
  // The screen size is static and would otherwise carry over into later tests.
  void TearDown() override { Camera::SetScreenSize(540, 960); }  // the portrait default
  Camera* cam = nullptr;
};

void ExpectVec(const Vector3& a, const Vector3& b, float eps) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST_F(CameraTest, CentreOfTheScreenIsStraightAhead) {
  // Ten units behind the target point, so the screen z, which is the depth in front of the camera,
  // must be 10.
  cam->transform().position({1, 2, -10});
  const Vector3 s = cam->WorldToScreenPoint({1, 2, 0});
  ExpectVec(s, {360, 640, 10}, 1e-3f);
  // The top edge of the view at distance d is d * tan(fov / 2) up.
  const float up = 10 * std::tan(glm::radians(30.0f));
  EXPECT_NEAR(cam->WorldToScreenPoint({1, 2 + up, 0}).y, 1280, 1e-2);
  EXPECT_NEAR(cam->WorldToScreenPoint({1 + up * 720.0f / 1280.0f, 2, 0}).x, 720, 1e-2);
}

TEST_F(CameraTest, ScreenAndWorldRoundTripForAnyPose) {
  // Each pose is a position followed by Euler angles in degrees.
  const Vector3 poses[][2] = {
      {{0, 0, 0}, {0, 0, 0}},
      {{3, 8, -14}, {25, -10, 0}},
      {{-5, 2, 7}, {-15, 160, 30}},
  };
  const Vector3 points[] = {{0, 0, 20}, {4, -3, 12}, {-2, 5, 30}};
  for (const auto& pose : poses) {
    cam->transform().position(pose[0]);
    cam->transform().eulerAngles(pose[1]);
    // The points are given in camera space, all in front of it, so the expected depth is simply
    // local.z whatever the pose.
    for (const Vector3& local : points) {
      const Vector3 world = cam->transform().TransformPoint(local);
      const Vector3 screen = cam->WorldToScreenPoint(world);
      EXPECT_NEAR(screen.z, local.z, 1e-3);
      ExpectVec(cam->ScreenToWorldPoint(screen), world, 2e-3f);
      // The ray through the screen point passes through the world point.
      const Ray r = cam->ScreenPointToRay(screen);
      EXPECT_NEAR(glm::length(r.direction), 1, 1e-5);
      // With a unit direction, the dot product is the distance along the ray to the point nearest
      // to world. If that point equals world, the ray passes through it.
      const float along = glm::dot(world - r.origin, r.direction);
      ExpectVec(r.GetPoint(along), world, 2e-3f);
    }
  }
}

TEST_F(CameraTest, RayStartsOnTheNearPlane) {
  cam->nearClipPlane = 0.5f;
  const Ray r = cam->ScreenPointToRay({360, 640, 0});
  // The camera sits at the origin looking along +z, so the ray begins nearClipPlane units ahead,
  // not at the camera itself.
  ExpectVec(r.origin, {0, 0, 0.5f}, 1e-5f);
  ExpectVec(r.direction, {0, 0, 1}, 1e-5f);
}

TEST_F(CameraTest, ViewportRectShiftsScreenPoints) {
  cam->rect = {0.5f, 0, 0.5f, 1};  // right half of the screen
  const Vector3 s = cam->WorldToScreenPoint({0, 0, 10});
  // The viewport starts at x = 360 and is 360 wide, so its centre lies at 360 + 180 = 540. The
  // aspect follows the viewport's own size, not the full screen.
  EXPECT_NEAR(s.x, 540, 1e-3);
  EXPECT_NEAR(cam->aspect(), 360.0f / 1280.0f, 1e-6);
  ExpectVec(cam->ScreenToWorldPoint(s), {0, 0, 10}, 1e-3f);
}

TEST_F(CameraTest, ProjectionMatrixAgreesWithScreenPoints) {
  cam->transform().position({2, 1, -6});
  cam->transform().eulerAngles({10, 20, 0});
  const Vector3 world(3, 2, 5);
  glm::vec4 clip = cam->projectionMatrix() * cam->worldToCameraMatrix() * glm::vec4(world, 1);
  // Dividing by w gives coordinates from -1 to 1 inside the view; half of that plus 0.5 maps them
  // to the viewport's 0 to 1.
  const glm::vec3 ndc = glm::vec3(clip) / clip.w;
  const Vector3 v = cam->WorldToViewportPoint(world);
  EXPECT_NEAR(ndc.x * 0.5f + 0.5f, v.x, 1e-4);
  EXPECT_NEAR(ndc.y * 0.5f + 0.5f, v.y, 1e-4);
}

TEST_F(CameraTest, MainIsTheTaggedCameraTakingPart) {
  EXPECT_EQ(Camera::main(), cam);
  GameObject* other = GameObject::Create("Other");
  Camera* second = other->AddComponent<Camera>();
  EXPECT_EQ(Camera::allCameras().size(), 2u);
  EXPECT_EQ(Camera::main(), cam);  // untagged cameras are never main
  cam->enabled(false);
  // The second camera is enabled but still untagged, so it does not step in.
  EXPECT_EQ(Camera::main(), nullptr);
  other->tag("MainCamera");
  EXPECT_EQ(Camera::main(), second);
  Destroy(other);
  // A frame runs so that the destruction has taken effect. With cam still disabled, no candidate
  // is left.
  Frames(1);
  EXPECT_EQ(Camera::main(), nullptr);
  cam->enabled(true);
  EXPECT_EQ(Camera::main(), cam);
}

TEST(CameraRegistryTest, AnEngineThatEndsLeavesNoCameraBehind) {
  for (int i = 0; i < 3; ++i) {
    Engine e;  // may reuse the last one's address
    // Checked before this pass adds a camera, so from the second pass on it would catch one left
    // over from the previous engine.
    EXPECT_EQ(Camera::main(), nullptr);
    EXPECT_TRUE(Camera::allCameras().empty());
    GameObject* go = GameObject::Create("cam");
    go->tag("MainCamera");
    Camera* c = go->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), c);
  }
}
