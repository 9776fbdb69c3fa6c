/*
 * Gathers raw pointer events and turns them, once per frame, into the state that game code reads.
 * Pushed events wait in a queue; at the input stage Sample takes them, polls the sources, lets the
 * recorder hear what arrived, and applies the events in order, older postponed ones first. An
 * event that would hide an earlier one of the same sample is put off, so presses and taps stay
 * visible for a frame. The static Input functions are a thin front over the state kept for the
 * current engine; the platform value alone is process-wide.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/engine.h"

namespace engine {
namespace {

RuntimePlatform gPlatform = RuntimePlatform::LinuxPlayer;

// The input state of one engine, sampled in its input stage. The engine owns
// it, so it ends with the engine.
class InputSystem {
 public:
  // The factory that builds the state also registers Sample as an input stage. The stage holds a
  // plain pointer, so the state must live as long as the stage can run.
  static InputSystem& Of(Engine& e) {
    return *e.ctx<InputSystem>([&e] {
      auto s = std::make_shared<InputSystem>();
      s->engine_ = &e;
      InputSystem* system = s.get();
      e.AddStage(Stage::Input, [system] { system->Sample(); }, StageOrder::kInputSample);
      return s;
    });
  }
  static InputSystem& Current() { return Of(Engine::Current()); }

  std::vector<InputEvent> queued;
  std::vector<std::shared_ptr<InputSource>> sources;
  // down and up describe one sample and are cleared at the next; held lasts until the release is
  // applied.
  bool down[Input::kMouseButtons]{}, held[Input::kMouseButtons]{}, up[Input::kMouseButtons]{};
  Vector2 pointer{0, 0};
  std::vector<Touch> touches;
  bool touchSupported = false;
  bool simulate = true;
  std::function<void(const std::vector<InputEvent>&)> recorder;

  // The recorder, touchSupported and simulate keep their values, as the sources do. previous_
  // needs no clearing because every sample rebuilds it.
  void Reset() {
    queued.clear();
    deferred_.clear();
    for (int b = 0; b < Input::kMouseButtons; ++b) down[b] = held[b] = up[b] = false;
    pointer = {0, 0};
    touches.clear();
    simFinger_ = -1;
  }

  void Sample() {
    std::vector<InputEvent> arrived;
    // Swapping empties the queue first, so an event pushed while the sources or the recorder run
    // waits for the next sample.
    arrived.swap(queued);
    // Works on a copy of the list: a source may add or remove sources from inside Poll without
    // upsetting this loop, and a removed one stays alive until the loop ends.
    for (auto& s : std::vector<std::shared_ptr<InputSource>>(sources)) s->Poll(arrived);
    // The recorder must run before postponed events are merged in. It would otherwise hear those
    // twice, and a replay, which postpones them again by itself, would double them.
    if (recorder) recorder(arrived);
    std::vector<InputEvent> events;
    events.swap(deferred_);
    events.insert(events.end(), arrived.begin(), arrived.end());

    for (int b = 0; b < Input::kMouseButtons; ++b) down[b] = up[b] = false;
    // An ended touch stays in the list for the sample in which it ended, so readers can see that
    // phase; it goes here, one sample later.
    touches.erase(std::remove_if(touches.begin(), touches.end(),
                                 [](const Touch& t) {
                                   return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
                                 }),
                  touches.end());
    previous_.clear();
    for (Touch& t : touches) {
      t.phase = TouchPhase::Stationary;
      t.deltaPosition = {0, 0};
      previous_[t.fingerId] = t.position;
    }

    bool mouseDeferred = false;
    std::vector<int> fingersDeferred;
    auto fingerDeferred = [&](int id) {
      return std::find(fingersDeferred.begin(), fingersDeferred.end(), id) != fingersDeferred.end();
    };
    auto deferFinger = [&](const InputEvent& e) {
      fingersDeferred.push_back(e.fingerId);
      deferred_.push_back(e);
    };

    using K = InputEvent::Kind;
    for (const InputEvent& e : events) {
      switch (e.kind) {
        case K::MouseMove:
        case K::MouseDown:
        case K::MouseUp: {
          // Out-of-range buttons are pulled into range: button 7 counts as 2, and -1 as 0.
          const int b = std::clamp(e.button, 0, Input::kMouseButtons - 1);
          // Once one mouse event waits, the later ones wait too, in order.
          const bool wait = mouseDeferred || (e.kind == K::MouseDown && (down[b] || up[b])) ||
                            (e.kind == K::MouseUp && down[b]);
          // Down, up, down of one button arriving together take three samples: the first shows the
          // press, the second the release, the third the new press.
          if (wait) {
            mouseDeferred = true;
            deferred_.push_back(e);
            break;
          }
          pointer = e.position;
          // A press of a button already held changes nothing but the pointer position.
          if (e.kind == K::MouseDown && !held[b]) down[b] = held[b] = true;
          if (e.kind == K::MouseUp && held[b]) {
            up[b] = true;
            held[b] = false;
          }
          break;
        }
        case K::TouchDown: {
          if (fingerDeferred(e.fingerId)) {
            deferFinger(e);
            break;
          }
          // A finger that ended in this sample is still listed, so its next touch has to wait
          // until the old entry has been dropped.
          Touch* t = Find(e.fingerId);
          if (t && (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled)) {
            deferFinger(e);  // the same finger again: next frame
            break;
          }
          if (t) break;  // already down
          Touch n;
          n.fingerId = e.fingerId;
          n.position = e.position;
          n.phase = TouchPhase::Began;
          touches.push_back(n);
          break;
        }
        case K::TouchMove: {
          if (fingerDeferred(e.fingerId)) {
            deferFinger(e);
            break;
          }
          Touch* t = Find(e.fingerId);
          if (!t) break;
          if (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) break;
          t->position = e.position;
          // Began outlasts a move in the same sample, otherwise readers would miss the start; the
          // position still follows the move.
          if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
          break;
        }
        case K::TouchUp:
        case K::TouchCancel: {
          if (fingerDeferred(e.fingerId)) {
            deferFinger(e);
            break;
          }
          Touch* t = Find(e.fingerId);
          if (!t || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) break;
          if (t->phase == TouchPhase::Began) {
            deferFinger(e);  // a tap within one frame still shows its start
            break;
          }
          // A cancel event carries no real position, so the last known one is kept.
          if (e.kind == K::TouchUp) t->position = e.position;
          t->phase = e.kind == K::TouchUp ? TouchPhase::Ended : TouchPhase::Canceled;
          break;
        }
      }
    }
    // Measured after all events, so several moves add up: from x 10 to 14 to 20 gives 10. A new
    // touch has no earlier position and gets zero.
    for (Touch& t : touches) {
      auto it = previous_.find(t.fingerId);
      t.deltaPosition = it == previous_.end() ? Vector2(0, 0) : t.position - it->second;
    }
    // Runs last, so a followed finger overrides the pointer position set by mouse events.
    if (simulate) SimulateMouse();
  }

 private:
  // The pointer is into touches and goes stale once a touch is added or removed.
  Touch* Find(int id) {
    for (Touch& t : touches)
      if (t.fingerId == id) return &t;
    return nullptr;
  }

  void SimulateMouse() {
    // One finger is followed until it ends. Another that comes down meanwhile is not taken up
    // later, since a finger is picked just in the sample where it began.
    if (simFinger_ < 0) {
      for (const Touch& t : touches)
        if (t.phase == TouchPhase::Began) {
          simFinger_ = t.fingerId;
          break;
        }
      if (simFinger_ < 0) return;
    }
    Touch* t = Find(simFinger_);
    if (!t) {
      simFinger_ = -1;
      return;
    }
    pointer = t->position;
    if (t->phase == TouchPhase::Began) down[0] = held[0] = true;
    if (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) {
      up[0] = true;
      held[0] = false;
      simFinger_ = -1;
    }
  }

  Engine* engine_ = nullptr;
  std::vector<InputEvent> deferred_;
  std::unordered_map<int, Vector2> previous_;
  int simFinger_ = -1;
};

bool ValidButton(int b) { return b >= 0 && b < Input::kMouseButtons; }

}  // namespace

void Input::Push(const InputEvent& e) { InputSystem::Current().queued.push_back(e); }

void Input::AddSource(std::shared_ptr<InputSource> source) {
  if (source) InputSystem::Current().sources.push_back(std::move(source));
}

void Input::SetRecorder(std::function<void(const std::vector<InputEvent>&)> recorder) {
  InputSystem::Current().recorder = std::move(recorder);
}

void Input::RemoveSource(const std::shared_ptr<InputSource>& source) {
  auto& v = InputSystem::Current().sources;
  v.erase(std::remove(v.begin(), v.end(), source), v.end());
}

bool Input::GetMouseButtonDown(int b) { return ValidButton(b) && InputSystem::Current().down[b]; }
bool Input::GetMouseButton(int b) { return ValidButton(b) && InputSystem::Current().held[b]; }
bool Input::GetMouseButtonUp(int b) { return ValidButton(b) && InputSystem::Current().up[b]; }
glm::vec3 Input::mousePosition() {
  const Vector2 p = InputSystem::Current().pointer;
  return {p.x, p.y, 0};
}

int Input::touchCount() { return static_cast<int>(InputSystem::Current().touches.size()); }
Touch Input::GetTouch(int index) {
  const auto& t = InputSystem::Current().touches;
  // A bad index yields a default Touch, whose phase is Began and finger id 0; check touchCount
  // first.
  if (index < 0 || index >= static_cast<int>(t.size())) return Touch{};
  return t[static_cast<std::size_t>(index)];
}
// The reference shows live state that the next sample rewrites; copy it to keep a frame's touches.
const std::vector<Touch>& Input::touches() { return InputSystem::Current().touches; }
bool Input::touchSupported() { return InputSystem::Current().touchSupported; }
void Input::touchSupported(bool value) { InputSystem::Current().touchSupported = value; }
bool Input::simulateMouseWithTouches() { return InputSystem::Current().simulate; }
void Input::simulateMouseWithTouches(bool value) { InputSystem::Current().simulate = value; }

RuntimePlatform Input::platform() { return gPlatform; }
void Input::platform(RuntimePlatform p) { gPlatform = p; }

void Input::Reset() { InputSystem::Current().Reset(); }

}  // namespace engine
