#pragma once
// A run's input as a file: every raw event with the frame it was sampled in,
// and the frame times, so a run with the same seed and content can be played
// again exactly. The text format (one record a line, '#' starts a comment):
//
//   breachline-input 1          first line: the format and its version
//   seed 7                      the random source's seed
//   fixed-dt 0.0166666675       seconds per frame unless a dt line says otherwise
//   start -1                    build index started in (-1: the first scene)
//   frames 3600                 frames the run lasted
//   dt 12 0.021                 frame 12 (and the ones after it) took 0.021 s
//   12 mouse-down 540 310 0     frame, event, x, y (pixels from the bottom
//                               left), then the mouse button or the finger id
//
// Events are mouse-move, mouse-down, mouse-up, touch-down, touch-move,
// touch-up and touch-cancel; frames count from 0, the first frame the engine
// ran, and never go back.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/input.h"

namespace engine {

struct InputRecording {
  struct Entry {
    long long frame = 0;
    InputEvent event;
  };
  struct FrameTime {
    long long frame = 0;
    double seconds = 0;
  };
  std::uint32_t seed = 0;
  double fixedDt = 1.0 / 60.0;
  int start = -1;
  long long frames = 0;
  std::vector<FrameTime> frameTimes;  // changes of the frame time, by frame
  std::vector<Entry> events;

  // The frame time of `frame`: the last dt line at or before it, else fixedDt.
  double FrameSeconds(long long frame) const;

  std::string ToText() const;
  // Parses a recording; on a malformed file, nothing and "line N: what" in `error`.
  static std::optional<InputRecording> FromText(const std::string& text, std::string* error);
  bool Save(const std::filesystem::path& file, std::string* error) const;
  static std::optional<InputRecording> Load(const std::filesystem::path& file, std::string* error);
};

// Writes down what the input layer samples, frame by frame, while attached.
class InputRecorder {
 public:
  explicit InputRecorder(InputRecording& into) : into_(into) {}
  ~InputRecorder() { Detach(); }
  InputRecorder(const InputRecorder&) = delete;
  InputRecorder& operator=(const InputRecorder&) = delete;

  void Attach();
  void Detach();
  // The time of the frame about to run (call before each frame).
  void FrameTime(double seconds);
  long long framesSampled() const { return frame_; }

 private:
  InputRecording& into_;
  long long frame_ = 0;
  bool attached_ = false;
};

// Plays a recording's events back at their frames.
class ReplayInput : public InputSource {
 public:
  explicit ReplayInput(std::shared_ptr<const InputRecording> recording) : recording_(std::move(recording)) {}
  void Poll(std::vector<InputEvent>& out) override;
  long long frame() const { return frame_; }
  bool finished() const { return frame_ >= recording_->frames; }

 private:
  std::shared_ptr<const InputRecording> recording_;
  long long frame_ = 0;
  std::size_t next_ = 0;
};

}  // namespace engine
