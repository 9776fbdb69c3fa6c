// A recorded run's input played back: the same state frame by frame, the
// file read back as written, and malformed files refused with their line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/input_recording.h"
#include "engine/input/scripted_input.h"
#include "support/scene_fixture.h"

using namespace engine;

namespace {

// One line per frame of what a script sees: buttons, pointer, touches.
struct Watcher : MonoBehaviour {
  std::vector<std::string> frames;
  // Puts the frame's whole input into one string, so that two runs can be compared frame by frame
  // with plain equality. Positions go through to_string and are therefore compared to six
  // decimals.
  void Update() override {
    std::string s = std::string(Input::GetMouseButtonDown(0) ? "D" : "") + (Input::GetMouseButton(0) ? "H" : "") +
                    (Input::GetMouseButtonUp(0) ? "U" : "");
    const auto p = Input::mousePosition();
    s += " " + std::to_string(p.x) + "," + std::to_string(p.y);
    for (const Touch& t : Input::touches())
      s += " t" + std::to_string(t.fingerId) + ":" + std::to_string(static_cast<int>(t.phase)) + "@" +
           std::to_string(t.position.x);
    frames.push_back(s);
  }
};

// Plays input into a scene with one Watcher and hands back what it saw, so that a scripted run and
// its replay go through the same steps.
class RecordingTest : public testing_support::SceneTest {
 protected:
  // Runs `frames` frames fed by `source` and returns one line for each. With a `record` the run is
  // also recorded into it; with null nothing is attached. The lines are returned as a copy, since
  // the Watcher belongs to the scene and a later Load may end it.
  std::vector<std::string> Run(std::shared_ptr<InputSource> source, int frames, InputRecording* record) {
    Watcher* w = nullptr;
    Load([&](Scene& s) { w = s.CreateGameObject("w")->AddComponent<Watcher>(); });
    // Clears the state left by an earlier run, such as a held button or the last pointer position,
    // which would otherwise show up in the first frames.
    Input::Reset();
    Input::AddSource(source);
    // The recorder needs a recording to refer to even when none is wanted, so it gets the unused
    // scratch one and stays unattached.
    InputRecorder recorder(record ? *record : scratch);
    if (record) recorder.Attach();
    for (int i = 0; i < frames; ++i) {
      if (i == 3) Input::Push(InputEvent::MouseMove({1.25f, 2.5f}));  // as a window would
      Frames(1);
    }
    Input::RemoveSource(source);
    return w->frames;
  }
  InputRecording scratch;
};

}  // namespace

TEST_F(RecordingTest, AReplayGivesTheSameInputFrameByFrame) {
  auto script = std::make_shared<ScriptedInput>();
  // A press and release in one frame is put off to the next: recorded once, at its arrival.
  script->Wait(1).Drag({10.1f, 20}, {110.7f, 20.3f}, 3).Frame({InputEvent::MouseDown({5, 5}), InputEvent::MouseUp({5, 5})});
  // 300.125 has an exact binary form but 1/3 has none, so the text form must carry enough digits
  // to bring such a float back.
  script->Tap({300.125f, 400}, 2).TouchDrag({0, 0}, {1.0f / 3.0f, 7}, 2, 1);
  InputRecording recording;
  const auto original = Run(script, 20, &recording);
  EXPECT_EQ(recording.frames, 20);
  ASSERT_FALSE(recording.events.empty());

  std::string error;
  auto read = InputRecording::FromText(recording.ToText(), &error);
  ASSERT_TRUE(read) << error;
  // Writing the parsed recording again has to give the same text, which compares everything the
  // format carries in one go.
  EXPECT_EQ(read->ToText(), recording.ToText());
  const auto replayed = Run(std::make_shared<ReplayInput>(std::make_shared<InputRecording>(*read)), 20, nullptr);
  // The window's push at frame 3 is in the recording, so the replay needs no window.
  EXPECT_EQ(replayed.size(), original.size());
  for (std::size_t i = 0; i < original.size() && i < replayed.size(); ++i)
    EXPECT_EQ(replayed[i], original[i]) << "frame " << i;
}

TEST(InputRecordingFile, HeaderAndFrameTimesReadBack) {
  InputRecording r;
  // The largest value of 32 bits; reading it as a signed int would fail.
  r.seed = 4294967295u;
  r.fixedDt = 0.02;
  r.start = 3;
  r.frames = 50;
  // Each entry holds from its frame until the next entry: frame 5 still takes 0.016 from frame 0,
  // and frame 49 takes the value set at frame 10.
  r.frameTimes = {{0, 0.016}, {10, 0.033333333333333333}};
  r.events = {{4, InputEvent::MouseDown({1, 2}, 1)}, {12, InputEvent::TouchCancel(5)}};
  std::string error;
  auto back = InputRecording::FromText(r.ToText(), &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->seed, r.seed);
  EXPECT_EQ(back->fixedDt, 0.02);
  EXPECT_EQ(back->start, 3);
  EXPECT_EQ(back->frames, 50);
  EXPECT_EQ(back->FrameSeconds(5), 0.016);
  // Compared without tolerance, so the file has to keep a double's full precision.
  EXPECT_EQ(back->FrameSeconds(49), 0.033333333333333333);
  ASSERT_EQ(back->events.size(), 2u);
  EXPECT_EQ(back->events[0].event.button, 1);
  EXPECT_EQ(back->events[1].event.kind, InputEvent::Kind::TouchCancel);
  EXPECT_EQ(back->events[1].event.fingerId, 5);
}

TEST(InputRecordingFile, MalformedFilesNameTheirLine) {
  const std::string head = "breachline-input 1\nframes 10\n";
  const struct {
    std::string text, error;
  } cases[] = {
      {"", "line 0: empty file"},
      {"hello\n", "line 1: not an input recording"},
      {"breachline-input 2\n", "line 1: unknown version 2"},
      {head + "3 mouse-jump 1 1 0\n", "line 3: unknown event mouse-jump"},
      {head + "3 mouse-down 1 nan 0\n", "line 3: bad position or button"},
      {head + "5 mouse-down 1 1 0\n2 mouse-up 1 1 0\n", "line 4: frame 2 comes after frame 5"},
      {head + "10 mouse-up 1 1 0\n", "line 3: an event at frame 10 lies past the 10 frames of the run"},
      {"breachline-input 1\nfixed-dt 0\n", "line 2: fixed-dt is more than 0 and at most 1"},
      {"breachline-input 1\nseed -1\n", "line 2: a seed is 0 to 4294967295"},
  };
  for (const auto& c : cases) {
    // A fresh string for each case, so a message left from the one before can't pass for this
    // one's.
    std::string error;
    EXPECT_FALSE(InputRecording::FromText(c.text, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}
