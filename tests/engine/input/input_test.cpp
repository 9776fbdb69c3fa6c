// Input sampled per frame from a scripted source: button edges, touch phases,
// presses that begin and end within one frame, and the simulated mouse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/scripted_input.h"
#include "support/scene_fixture.h"

using namespace engine;

namespace {

// What a script sees in Update, one letter a frame: D down, H held, U up, - none.
struct Recorder : MonoBehaviour {
  // Index i is frame i, so one string holds the whole history. A '!' would mean down and up seen
  // in the same frame; quick presses are spread over frames, so no expected string holds one.
  std::string mouse;
  std::vector<std::vector<Touch>> touches;
  std::vector<glm::vec3> pointer;
  void Update() override {
    mouse += Input::GetMouseButtonDown(0) ? (Input::GetMouseButtonUp(0) ? '!' : 'D')
             : Input::GetMouseButtonUp(0) ? 'U'
             : Input::GetMouseButton(0)   ? 'H'
                                          : '-';
    touches.push_back(Input::touches());
    pointer.push_back(Input::mousePosition());
  }
};

class InputTest : public testing_support::SceneTest {
 protected:
  void SetUp() override {
    Load([&](Scene& s) { rec = s.CreateGameObject("rec")->AddComponent<Recorder>(); });
    script = std::make_shared<ScriptedInput>();
    Input::AddSource(script);
  }
  // Draws one finger's life, a letter per frame and '.' where it has no touch. The phase's numeric
  // value indexes "BMSEC", so the enum must keep that order, from 0 to 4.
  std::string Phases(int finger) const {
    std::string out;
    for (const auto& frame : rec->touches) {
      char c = '.';
      for (const Touch& t : frame)
        if (t.fingerId == finger) c = "BMSEC"[static_cast<int>(t.phase)];
      out += c;
    }
    return out;
  }
  Recorder* rec = nullptr;
  std::shared_ptr<ScriptedInput> script;
};

}  // namespace

TEST_F(InputTest, MouseButtonEdgesAndThePointer) {
  // After one idle frame the button goes down at x = 10 in frame 1. Four moves of 25 follow in
  // frames 2 to 5 (35, 60, 85, 110), and the release comes in frame 6, still at 110.
  script->Wait(1).Drag({10, 20}, {110, 20}, 4).Wait(1);
  Frames(8);
  EXPECT_EQ(rec->mouse, "-DHHHHU-");
  EXPECT_FLOAT_EQ(rec->pointer[1].x, 10);
  EXPECT_FLOAT_EQ(rec->pointer[3].x, 60);
  EXPECT_FLOAT_EQ(rec->pointer[6].x, 110);
}

TEST_F(InputTest, PressAndReleaseInOneFrameAreSplitSoNeitherIsLost) {
  // One edge is given out per frame: down in frame 0, up in frame 1, the second down in frame 2,
  // and by frame 3 the button is held.
  script->Frame({InputEvent::MouseDown({5, 5}), InputEvent::MouseUp({5, 5}), InputEvent::MouseDown({6, 6})});
  Frames(4);
  EXPECT_EQ(rec->mouse, "DUDH");
  Input::Push(InputEvent::MouseUp({6, 6}));
  Frames(1);
  EXPECT_EQ(rec->mouse.back(), 'U');
  EXPECT_FLOAT_EQ(rec->pointer.back().x, 6);
}

TEST_F(InputTest, TouchPhaseSequences) {
  script->TouchDrag({0, 0}, {30, 0}, 3, 7).Wait(1);
  script->Frame({InputEvent::TouchDown(8, {1, 1})}).Wait(1).Frame({InputEvent::TouchCancel(8)}).Wait(1);
  Frames(10);
  EXPECT_EQ(Phases(7), "BMMME.....");
  EXPECT_EQ(Phases(8), "......BSC.");
  EXPECT_FLOAT_EQ(rec->touches[2][0].deltaPosition.x, 10);
  EXPECT_FLOAT_EQ(rec->touches[4][0].position.x, 30);
}

TEST_F(InputTest, ATapWithinOneFrameStillBeginsFirst) {
  script->Frame({InputEvent::TouchDown(1, {4, 4}), InputEvent::TouchMove(1, {5, 5}), InputEvent::TouchUp(1, {6, 6})});
  Frames(3);
  EXPECT_EQ(Phases(1), "BE.");
  EXPECT_FLOAT_EQ(rec->touches[0][0].position.x, 5);  // moves before the frame still count
  EXPECT_FLOAT_EQ(rec->touches[1][0].position.x, 6);
}

TEST_F(InputTest, TwoFingersKeepTheirOrderAndTheFirstDrivesTheMouse) {
  script->Frame({InputEvent::TouchDown(3, {10, 10})})
      .Frame({InputEvent::TouchDown(4, {50, 50})})
      .Frame({InputEvent::TouchMove(4, {60, 60})})
      .Frame({InputEvent::TouchUp(3, {12, 12})})
      .Wait(1);
  Frames(5);
  EXPECT_EQ(rec->touches[1].size(), 2u);
  EXPECT_EQ(rec->touches[1][0].fingerId, 3);  // first down is touch 0
  EXPECT_EQ(rec->mouse, "DHHU-");
  EXPECT_FLOAT_EQ(rec->pointer[2].x, 10);  // the second finger does not move the pointer
  EXPECT_FLOAT_EQ(rec->pointer[3].x, 12);
  // Finger 4 is still down after finger 3 lifts, yet the mouse shows '-' in frame 4: the button
  // does not pass on to the remaining finger.
  EXPECT_EQ(rec->touches[4].size(), 1u);
  EXPECT_EQ(rec->touches[4][0].phase, TouchPhase::Stationary);
}

TEST_F(InputTest, StrayEventsAreIgnored) {
  script->Frame({InputEvent::MouseUp({1, 1}), InputEvent::TouchMove(9, {1, 1}), InputEvent::TouchUp(9, {1, 1})});
  Input::simulateMouseWithTouches(false);
  Frames(2);
  EXPECT_EQ(rec->mouse, "--");
  EXPECT_TRUE(rec->touches[0].empty());
  EXPECT_FALSE(Input::GetMouseButton(7));  // no such button
  // Index 3 is past the end of the touch list; the answer is a touch with finger id 0, not a
  // failure.
  EXPECT_EQ(Input::GetTouch(3).fingerId, 0);
}

TEST_F(InputTest, PlatformIsSettable) {
  const RuntimePlatform before = Input::platform();
  Input::platform(RuntimePlatform::Android);
  EXPECT_EQ(Input::platform(), RuntimePlatform::Android);
  Input::platform(before);
}

TEST_F(InputTest, InputStateBelongsToItsEngine) {
  script->Press({1, 1});
  Frames(1);
  EXPECT_TRUE(Input::GetMouseButton(0));
  {
    // The static Input calls answer for this engine while it lives. It starts with no button held,
    // and the outer engine's press must be back once this one is destroyed at the closing brace.
    Engine other;
    EXPECT_FALSE(Input::GetMouseButton(0));
    other.Frame(kFrame);
    EXPECT_FALSE(Input::GetMouseButton(0));
  }
  EXPECT_TRUE(Input::GetMouseButton(0));
}
