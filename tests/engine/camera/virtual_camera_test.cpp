// The virtual camera rig: choice by priority, blends and cuts, follow and
// look-at, and extension stages (the lock of height and depth).
#include <gtest/gtest.h>

#include <vector>

#include "engine/camera/virtual_camera.h"
#include "support/scene_fixture.h"

using namespace engine;

namespace {

// Pins the height and depth after the body stage, as a level's lock does.
struct Lock : CameraExtension {
  // Both default to 10, and LookAtAimsFromTheLockedPosition relies on that; changing them breaks
  // its expected direction.
  float y = 10, z = 10;
  std::vector<CameraStage> stages;
  void PostPipelineStageCallback(VirtualCamera&, CameraStage stage, CameraState& state, float) override {
    // Recorded before the stage is tested, so the list also holds the stages in which nothing is
    // pinned.
    stages.push_back(stage);
    if (stage == CameraStage::Body) {
      // x is left as the body stage set it, which is how the tests tell a pinned axis from a free
      // one.
      state.rawPosition.y = y;
      state.rawPosition.z = z;
    }
  }
};

class RigTest : public testing_support::SceneTest {
 protected:
  void SetUp() override {
    // The two virtual cameras differ in x alone, 0 for board and 20 for fight, so CamPos().x tells
    // which of them films and how far a blend has come. Board starts with the higher priority.
    Load([&](Scene& s) {
      GameObject* c = s.CreateGameObject("Main Camera");
      cam = c->AddComponent<Camera>();
      brain = c->AddComponent<CameraBrain>();
      board = Make(s, "board", {0, 5, -10}, 1);
      fight = Make(s, "fight", {20, 5, -10}, 0);
    });
  }
  static VirtualCamera* Make(Scene& s, const char* name, Vector3 p, int priority) {
    GameObject* go = s.CreateGameObject(name);
    go->transform().position(p);
    auto* v = go->AddComponent<VirtualCamera>();
    v->priority = priority;
    return v;
  }
  // Reads the real camera, which the brain moves, and not a virtual camera's transform. What the
  // tests check is thus the final picture, after blends and extensions.
  Vector3 CamPos() { return cam->transform().position(); }
  Camera* cam = nullptr;
  CameraBrain* brain = nullptr;
  VirtualCamera* board = nullptr;
  VirtualCamera* fight = nullptr;
};

}  // namespace

TEST_F(RigTest, HighestEnabledPriorityWinsAndTheFirstPictureIsACut) {
  Frames(1);
  EXPECT_EQ(brain->activeVirtualCamera(), board);
  EXPECT_FALSE(brain->isBlending());
  EXPECT_NEAR(CamPos().x, 0, 1e-5);
  fight->priority = 5;
  // Has to be set before the frame that notices the new priority, or the change would blend and x
  // would not yet be 20.
  brain->defaultBlendTime = 0;  // cut
  Frames(1);
  EXPECT_EQ(brain->activeVirtualCamera(), fight);
  EXPECT_NEAR(CamPos().x, 20, 1e-5);
  fight->enabled(false);  // a disabled camera never films
  Frames(1);
  EXPECT_EQ(brain->activeVirtualCamera(), board);
  EXPECT_NEAR(CamPos().x, 0, 1e-5);
}

// At priority 1 each, fight wins at first because it was made after board. Switching board off and
// on counts as a new start and turns the tie round without a change of priority.
TEST_F(RigTest, EqualPrioritiesGoToTheOneStartedLast) {
  fight->priority = 1;
  brain->defaultBlendTime = 0;
  Frames(1);
  EXPECT_EQ(brain->activeVirtualCamera(), fight);
  board->enabled(false);
  board->enabled(true);
  Frames(1);
  EXPECT_EQ(brain->activeVirtualCamera(), board);
}

// The 120 recorded frames are two seconds at 60 frames a second, the same as the blend time, over
// a path from x 0 to x 20. The blend must still be running after them and be over two frames
// later.
TEST_F(RigTest, BlendEasesInAndOutOverTheDefaultTime) {
  Frames(1);
  brain->defaultBlendTime = 2;
  board->priority = 0;
  fight->priority = 1;
  std::vector<float> xs;
  for (int i = 0; i < 120; ++i) {
    Frames(1);
    xs.push_back(CamPos().x);
  }
  EXPECT_TRUE(brain->isBlending());
  // Ease in-out: slow at both ends, half way at half time.
  EXPECT_NEAR(xs[60], 10, 0.3);
  // Each difference spans six frames. A linear blend would cover 20 * 6 / 120 = 1 unit in both
  // places, so the strict comparison fails unless the start is slower than the middle.
  EXPECT_LT(xs[6] - xs[0], xs[63] - xs[57]);
  EXPECT_LT(xs[119] - xs[113], xs[63] - xs[57]);
  // The picture may stand still between frames but must not move backwards.
  for (std::size_t i = 1; i < xs.size(); ++i) EXPECT_GE(xs[i], xs[i - 1]);
  Frames(2);
  EXPECT_FALSE(brain->isBlending());
  EXPECT_NEAR(CamPos().x, 20, 1e-4);
}

// The second switch comes while the first blend still runs. A blend that started from fight's own
// place would jump to x 20, so the new one has to start from the mixed position last shown.
TEST_F(RigTest, SwitchingBackMidBlendStartsFromThePictureOnScreen) {
  Frames(1);
  board->priority = 0;
  fight->priority = 1;
  RunFor(1);
  const float mid = CamPos().x;
  // Below board's 0, so board wins again without being touched.
  fight->priority = -1;  // back to the board camera
  Frames(1);
  EXPECT_NEAR(CamPos().x, mid, 0.5);  // no jump
  // defaultBlendTime is left as the brain has it here, so 2.1 seconds must be enough for the blend
  // back to end.
  RunFor(2.1f);
  EXPECT_NEAR(CamPos().x, 0, 1e-4);
}

// The target's position plus the offset gives (3, 0, 4) + (0, 2, -6) = (3, 2, -2), which takes the
// place of board's own position (0, 5, -10).
TEST_F(RigTest, FollowAndLookAt) {
  GameObject* target = GameObject::Create("target");
  target->transform().position({3, 0, 4});
  board->follow = &target->transform();
  board->followOffset = {0, 2, -6};
  board->lookAt = &target->transform();
  Frames(1);
  EXPECT_NEAR(glm::distance(CamPos(), Vector3(3, 2, -2)), 0, 1e-4);
  const Vector3 toTarget = glm::normalize(Vector3(3, 0, 4) - CamPos());
  // The dot product of two unit vectors is 1 just when they point the same way, so the aim is
  // checked without fixing the roll of the camera.
  EXPECT_NEAR(glm::dot(cam->transform().forward(), toTarget), 1, 1e-4);
  target->transform().position({8, 0, 4});
  // One frame is enough to reach the new x of 8: the follow does not lag behind its target.
  Frames(1);
  EXPECT_NEAR(CamPos().x, 8, 1e-4);
}

// With board at (4, 50, 60) the picture must come out at (4, 7, -3): x from the transform, y and z
// from the lock.
TEST_F(RigTest, LockStagePinsHeightAndDepthButNotX) {
  Lock* lock = board->gameObject().AddComponent<Lock>();
  lock->y = 7;
  lock->z = -3;
  board->transform().position({4, 50, 60});
  Frames(1);
  EXPECT_NEAR(CamPos().x, 4, 1e-5);
  EXPECT_NEAR(CamPos().y, 7, 1e-5);
  EXPECT_NEAR(CamPos().z, -3, 1e-5);
  // Called after every stage, body first.
  ASSERT_EQ(lock->stages.size(), 4u);
  EXPECT_EQ(lock->stages[0], CameraStage::Body);
  EXPECT_EQ(lock->stages[3], CameraStage::Finalize);
  // A disabled extension is left out.
  lock->enabled(false);
  Frames(1);
  // The height is again the 50 of board's transform. The lock had changed the state passed through
  // the stages and not the transform itself.
  EXPECT_NEAR(CamPos().y, 50, 1e-5);
}

// The order of stages decides the aim. From the locked (0, 10, 10) the target lies along (0, -10,
// -10), but from board's own (0, 0, -5) it would lie along (0, 0, 1), so an aim taken before the
// lock fails the check.
TEST_F(RigTest, LookAtAimsFromTheLockedPosition) {
  GameObject* target = GameObject::Create("target");
  target->transform().position({0, 0, 0});
  board->lookAt = &target->transform();
  board->gameObject().AddComponent<Lock>();  // y 10, z 10
  board->transform().position({0, 0, -5});
  Frames(1);
  const Vector3 expected = glm::normalize(Vector3(0, 0, 0) - Vector3(0, 10, 10));
  EXPECT_NEAR(glm::dot(cam->transform().forward(), expected), 1, 1e-4);
}

TEST_F(RigTest, PositionLockPinsTheChosenAxesAfterItsStage) {
  GameObject* target = GameObject::Create("target");
  target->transform().position({6, 0, 0});
  board->follow = &target->transform();
  board->followOffset = {0, 2, -6};
  board->lookAt = &target->transform();
  auto* lock = board->gameObject().AddComponent<CameraPositionLock>();
  lock->lockX = true;
  lock->lockY = false;
  lock->lockZ = false;
  // The 99s stand on axes that are not locked, so they would show at once if the flags were
  // ignored.
  lock->position = {1, 99, 99};
  Frames(1);
  // The body stage gives (6, 0, 0) + (0, 2, -6) = (6, 2, -6), and the lock then changes x from 6
  // to 1.
  EXPECT_NEAR(glm::distance(CamPos(), Vector3(1, 2, -6)), 0, 1e-4) << "x pinned, y and z as followed";
  // Aimed from where the body stage left it: the locked position.
  EXPECT_NEAR(glm::dot(cam->transform().forward(), glm::normalize(Vector3(6, 0, 0) - CamPos())), 1, 1e-4);

  // After the last stage, the aim stays that of the followed position.
  lock->stage = CameraStage::Finalize;
  Frames(1);
  EXPECT_NEAR(CamPos().x, 1, 1e-4);
  // The aim was worked out at (6, 2, -6), before x was pinned to 1, so the camera no longer points
  // straight at the target: (0, -2, 6) is kept, not (5, -2, 6).
  EXPECT_NEAR(glm::dot(cam->transform().forward(), glm::normalize(Vector3(6, 0, 0) - Vector3(6, 2, -6))), 1, 1e-4);
}

// The extension throws in each of the four stages of one frame, which gives four log entries. One
// error therefore ends neither the later stages nor the picture, which still stands at board's x.
TEST_F(RigTest, ErrorsInAnExtensionAreLogged) {
  struct Broken : CameraExtension {
    void PostPipelineStageCallback(VirtualCamera&, CameraStage, CameraState&, float) override {
      throw std::runtime_error("bad lens");
    }
  };
  board->gameObject().AddComponent<Broken>();
  Frames(1);
  EXPECT_EQ(log.Count(LogLevel::Error, "bad lens"), 4);
  EXPECT_NEAR(CamPos().x, 0, 1e-5);
}

// The first frame gives the brain a camera to lose. Another must pass after Destroy, which takes
// effect at the end of a frame, before the camera is moved by hand; otherwise the brain could
// still write over the position.
TEST_F(RigTest, NoVirtualCameraLeavesTheCameraWhereItIs) {
  Frames(1);
  Destroy(&board->gameObject());
  Destroy(&fight->gameObject());
  Frames(1);
  cam->transform().position({9, 9, 9});
  Frames(3);
  EXPECT_EQ(brain->activeVirtualCamera(), nullptr);
  EXPECT_NEAR(CamPos().x, 9, 1e-5);
}
