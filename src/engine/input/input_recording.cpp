/*
 * Converts a recorded run to and from text, and connects recordings to the input layer. The
 * recorder hooks into Input's sampling and stamps each event with a frame counter that advances
 * once per sample; the replay source keeps the same count, one step per Poll, and hands the events
 * back at their frames. Both therefore have to start at the same sample to stay in step. Frame
 * times are stored as changes, and writer, parser and lookup all rely on entries being ordered by
 * frame.
 */
#include "engine/input/input_recording.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/engine.h"

namespace engine {
namespace {

using Kind = InputEvent::Kind;

struct KindName {
  Kind kind;
  const char* name;
};
// Writing and reading share this table, so the names agree. A new kind needs a row here: ToText
// writes a kind it cannot find as mouse-move.
constexpr KindName kKinds[] = {
    {Kind::MouseMove, "mouse-move"}, {Kind::MouseDown, "mouse-down"},   {Kind::MouseUp, "mouse-up"},
    {Kind::TouchDown, "touch-down"}, {Kind::TouchMove, "touch-move"},   {Kind::TouchUp, "touch-up"},
    {Kind::TouchCancel, "touch-cancel"},
};

bool IsMouse(Kind k) { return k == Kind::MouseMove || k == Kind::MouseDown || k == Kind::MouseUp; }

// Shortest text that reads back to the same value.
std::string Num(double v, int digits) {
  char buf[40];
  // 17 significant digits bring back any double and 9 any float, which is why callers pass those
  // numbers. The %g format leaves out trailing zeros.
  std::snprintf(buf, sizeof buf, "%.*g", digits, v);
  return buf;
}

// The whole word has to be a number: "12x" fails at the end check, and a value too large for long
// long fails through errno.
bool ParseLong(const std::string& s, long long& v) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  v = std::strtoll(s.c_str(), &end, 10);
  return errno == 0 && end && *end == '\0';
}

bool ParseDouble(const std::string& s, double& v) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  v = std::strtod(s.c_str(), &end);
  // strtod also accepts "inf" and "nan"; isfinite turns them away.
  return errno == 0 && end && *end == '\0' && std::isfinite(v);
}

}  // namespace

// Relies on frameTimes being in frame order. With changes to 0.021 at frame 12 and 0.016 at frame
// 20, frame 11 gets fixedDt, frames 12 to 19 get 0.021 and frame 20 gets 0.016.
double InputRecording::FrameSeconds(long long frame) const {
  double seconds = fixedDt;
  for (const FrameTime& t : frameTimes) {
    if (t.frame > frame) break;
    seconds = t.seconds;
  }
  return seconds;
}

std::string InputRecording::ToText() const {
  std::ostringstream out;
  out << "breachline-input 1\n"
      << "seed " << seed << "\n"
      << "fixed-dt " << Num(fixedDt, 17) << "\n"
      << "start " << start << "\n"
      << "frames " << frames << "\n";
  std::size_t t = 0;
  // Writes the time changes due by this frame; t remembers how far it got between calls. They must
  // be merged with the events because the parser refuses a line whose frame lies before the last
  // one.
  auto timesUpTo = [&](long long frame) {
    for (; t < frameTimes.size() && frameTimes[t].frame <= frame; ++t)
      out << "dt " << frameTimes[t].frame << " " << Num(frameTimes[t].seconds, 17) << "\n";
  };
  for (const Entry& e : events) {
    timesUpTo(e.frame);
    const char* name = "mouse-move";
    for (const KindName& k : kKinds)
      if (k.kind == e.event.kind) name = k.name;
    out << e.frame << " " << name << " " << Num(e.event.position.x, 9) << " " << Num(e.event.position.y, 9) << " "
        << (IsMouse(e.event.kind) ? e.event.button : e.event.fingerId) << "\n";
  }
  // Time changes after the last event still have to be written.
  timesUpTo(frames);
  return out.str();
}

std::optional<InputRecording> InputRecording::FromText(const std::string& text, std::string* error) {
  InputRecording r;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  // Reports the line being read; for the checks after the loop that is the last line of the text.
  auto fail = [&](const std::string& what) -> std::optional<InputRecording> {
    if (error) *error = "line " + std::to_string(number) + ": " + what;
    return std::nullopt;
  };
  bool header = false;
  long long lastFrame = 0;
  while (std::getline(in, line)) {
    ++number;
    if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty()) continue;
    // Comments and blank lines may come before the header, but no other record may.
    if (!header) {
      if (w.size() != 2 || w[0] != "breachline-input") return fail("not an input recording");
      if (w[1] != "1") return fail("unknown version " + w[1]);
      header = true;
      continue;
    }
    long long n = 0;
    double d = 0;
    if (w[0] == "seed") {
      // The range check makes the narrowing cast below lossless.
      if (w.size() != 2 || !ParseLong(w[1], n) || n < 0 || n > 0xffffffffLL) return fail("a seed is 0 to 4294967295");
      r.seed = static_cast<std::uint32_t>(n);
    } else if (w[0] == "fixed-dt") {
      if (w.size() != 2 || !ParseDouble(w[1], d) || !(d > 0 && d <= 1)) return fail("fixed-dt is more than 0 and at most 1");
      r.fixedDt = d;
    } else if (w[0] == "start") {
      if (w.size() != 2 || !ParseLong(w[1], n) || n < -1 || n > 1000000) return fail("start is a build index or -1");
      r.start = static_cast<int>(n);
    } else if (w[0] == "frames") {
      if (w.size() != 2 || !ParseLong(w[1], n) || n < 0) return fail("frames is a count");
      r.frames = n;
    } else if (w[0] == "dt") {
      // dt and event lines share lastFrame, so they must be ordered among each other as well;
      // equal frames are fine.
      if (w.size() != 3 || !ParseLong(w[1], n) || n < lastFrame || !ParseDouble(w[2], d) || !(d >= 0 && d <= 1))
        return fail("a dt line is: dt FRAME SECONDS, frames in order, seconds 0 to 1");
      lastFrame = n;
      r.frameTimes.push_back({n, d});
    } else {
      Entry e;
      if (w.size() != 5 || !ParseLong(w[0], e.frame)) return fail("an event line is: FRAME EVENT X Y BUTTON-OR-FINGER");
      if (e.frame < lastFrame) return fail("frame " + w[0] + " comes after frame " + std::to_string(lastFrame));
      const KindName* kind = nullptr;
      for (const KindName& k : kKinds)
        if (w[1] == k.name) kind = &k;
      if (!kind) return fail("unknown event " + w[1]);
      double x = 0, y = 0;
      long long id = 0;
      if (!ParseDouble(w[2], x) || !ParseDouble(w[3], y) || !ParseLong(w[4], id) || id < 0 || id > 1000)
        return fail("bad position or button");
      e.event.kind = kind->kind;
      e.event.position = {static_cast<float>(x), static_cast<float>(y)};
      (IsMouse(kind->kind) ? e.event.button : e.event.fingerId) = static_cast<int>(id);
      lastFrame = e.frame;
      r.events.push_back(e);
    }
  }
  if (!header) return fail("empty file");
  // Events are in order, so checking the last one is enough. Frames count from 0: a run of 10
  // frames allows 0 to 9. This waits until the end because the frames line may stand anywhere
  // after the header; without one the count is 0 and any event fails.
  if (!r.events.empty() && r.events.back().frame >= r.frames)
    return fail("an event at frame " + std::to_string(r.events.back().frame) + " lies past the " +
                std::to_string(r.frames) + " frames of the run");
  return r;
}

bool InputRecording::Save(const std::filesystem::path& file, std::string* error) const {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << ToText();
  // Flushing first lets a failed write of buffered text show in the stream state tested next.
  out.flush();
  if (!out) {
    if (error) *error = "cannot write " + file.string();
    return false;
  }
  return true;
}

std::optional<InputRecording> InputRecording::Load(const std::filesystem::path& file, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read " + file.string();
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::string why;
  // The reason goes to a local string so the file name can be put in front, and so the caller may
  // pass a null error.
  auto r = FromText(text.str(), &why);
  if (!r && error) *error = file.string() + ": " + why;
  return r;
}

void InputRecorder::Attach() {
  // Input holds one recorder, so attaching replaces whichever was set before. The callback keeps
  // this pointer, hence the Detach in the destructor. Attaching again continues the frame count.
  if (attached_) return;
  attached_ = true;
  Input::SetRecorder([this](const std::vector<InputEvent>& events) {
    for (const InputEvent& e : events) into_.events.push_back({frame_, e});
    ++frame_;
    into_.frames = frame_;
  });
}

void InputRecorder::Detach() {
  if (!attached_) return;
  attached_ = false;
  // SetRecorder works on the current engine, so it is skipped when there is none.
  if (Engine::TryCurrent()) Input::SetRecorder(nullptr);
}

void InputRecorder::FrameTime(double seconds) {
  // Stores a time just when it differs from the one in force. With fixedDt 0.02, frames of 0.02,
  // 0.02, 0.03 and 0.03 leave a single entry, at frame 2.
  const double previous = into_.frameTimes.empty() ? into_.fixedDt : into_.frameTimes.back().seconds;
  if (seconds != previous) into_.frameTimes.push_back({frame_, seconds});
}

void ReplayInput::Poll(std::vector<InputEvent>& out) {
  const auto& events = recording_->events;
  // next_ moves forward through the ordered events; an entry for a frame already past is skipped,
  // not delivered late.
  for (; next_ < events.size() && events[next_].frame <= frame_; ++next_)
    if (events[next_].frame == frame_) out.push_back(events[next_].event);
  ++frame_;
}

}  // namespace engine
