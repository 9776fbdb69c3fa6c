/*
 * Runs coroutines frame by frame for the components that own them. Start takes the coroutine out
 * of its Routine, lists a RoutineState and resumes it at once; a co_await then writes a WaitState
 * into the promise, which ResumeRoutines tests in later frames. Finishing or stopping sets flags,
 * and CompactRoutines later drops the flagged states, whose destructor destroys the coroutine
 * frame. The engine's list keeps states alive, while components and Coroutine handles hold weak
 * pointers.
 */
#include "engine/core/routine.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {
namespace {
// "engine::Routine ns::Class::Method(int)" -> "Method"
std::string MethodName(const char* function) {
  std::string f = function;
  auto paren = f.find('(');
  if (paren != std::string::npos) f.resize(paren);
  auto colon = f.rfind("::");
  if (colon != std::string::npos) f = f.substr(colon + 2);
  // Without "::" the return type is still in front: "Routine Run(int)" has become "Routine Run"
  // and is now cut to "Run". A bare name passes through unchanged.
  auto space = f.rfind(' ');
  if (space != std::string::npos) f = f.substr(space + 1);
  return f;
}
}  // namespace

// Logs the exception and returns, so the coroutine goes on to its final suspend and counts as
// done. The raw owner pointer is used only while its life record says alive, as it may dangle
// afterwards.
void Routine::promise_type::unhandled_exception() {
  std::string owner = "routine";
  if (state && state->ownerLife && state->ownerLife->alive && state->owner)
    owner = state->owner->componentType().name();
  Log::CaughtException(owner + "." + MethodName(function));
}

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = std::exchange(other.handle_, {});
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

RoutineState::~RoutineState() {
  if (handle) handle.destroy();
}

bool Coroutine::running() const {
  auto s = state_.lock();
  return s && !s->done && !s->stopped;
}

void WaitForSeconds::await_suspend(Routine::Handle h) const {
  h.promise().wait = {WaitKind::ScaledSeconds, Engine::Current().time + seconds, {}};
}
void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const {
  h.promise().wait = {WaitKind::RealSeconds, Engine::Current().realtimeSinceStartup + seconds, {}};
}
void NextFrame::await_suspend(Routine::Handle h) const { h.promise().wait = {WaitKind::NextFrame, 0, {}}; }
void WaitUntil::await_suspend(Routine::Handle h) {
  h.promise().wait = {WaitKind::Until, 0, std::move(condition)};
}

Coroutine MonoBehaviour::StartCoroutine(Routine routine) {
  if (!alive() || !gameObject().activeInHierarchy()) {
    Log::Error("Coroutine couldn't be started because the game object '{}' is inactive!",
               alive() ? name() : std::string("?"));
    return {};
  }
  return Engine::Current().Start(*this, std::move(routine));
}

void MonoBehaviour::StopCoroutine(const Coroutine& routine) {
  if (auto s = routine.state_.lock()) Engine::Current().Stop(*s);
}

void MonoBehaviour::StopAllCoroutines() {
  for (auto& w : routines_)
    if (auto s = w.lock()) Engine::Current().Stop(*s);
  routines_.clear();
}

Coroutine Engine::Start(MonoBehaviour& owner, Routine routine) {
  auto state = std::make_shared<RoutineState>();
  state->handle = routine.Release();
  // A moved-from Routine holds no coroutine, so nothing is listed and the caller gets an empty
  // handle.
  if (!state->handle) return {};
  state->owner = &owner;
  state->ownerLife = owner.life();
  state->handle.promise().state = state.get();
  auto& mine = owner.routines_;
  // Expired entries are pruned at each start, so a long-lived component does not pile them up.
  mine.erase(std::remove_if(mine.begin(), mine.end(), [](const auto& w) { return w.expired(); }), mine.end());
  mine.push_back(state);
  routines_.push_back(state);
  // ResumeRoutines skips states stamped with the current frame: a routine started in frame 10 is
  // first tested in frame 11.
  state->suspendedFrame = frameCount;
  state->running = true;
  state->handle.resume();
  state->running = false;
  if (state->handle.done()) {
    state->done = true;
    routinesDirty_ = true;
  }
  return Coroutine(state);
}

void Engine::Stop(RoutineState& state) {
  if (state.done || state.stopped) return;
  // A running routine is destroyed only once it suspends again.
  state.stopped = true;
  routinesDirty_ = true;
}

void Engine::ResumeRoutines() {
  // The count is fixed first, so routines started during this pass are appended past it and wait
  // for a later one.
  const std::size_t n = routines_.size();
  const long long frame = frameCount;
  for (std::size_t i = 0; i < n; ++i) {
    // Held by the list until the compaction below, whatever a resumed
    // routine starts (the list may grow and move, its states do not).
    RoutineState* s = routines_[i].get();
    if (s->done || s->stopped || s->suspendedFrame >= frame) continue;
    if (!s->ownerLife->alive) {
      s->stopped = true;
      routinesDirty_ = true;
      continue;
    }
    WaitState& w = s->handle.promise().wait;
    bool ready = false;
    switch (w.kind) {
      case WaitKind::None:
      case WaitKind::NextFrame: ready = true; break;
      // The tolerance keeps rounding in the summed time from costing an extra frame.
      case WaitKind::ScaledSeconds: ready = time >= w.due - 1e-9; break;
      case WaitKind::RealSeconds: ready = realtimeSinceStartup >= w.due - 1e-9; break;
      case WaitKind::Until:
        try {
          ready = !w.until || w.until();
        } catch (...) {
          Log::CaughtException(s->owner->componentType().name() + "." +
                               MethodName(s->handle.promise().function) + " (wait condition)");
          s->stopped = true;
          routinesDirty_ = true;
          continue;
        }
        break;
    }
    // The wait condition may itself have stopped this routine, so the flag is read again.
    if (!ready || s->stopped) continue;
    // Cleared before resuming, because the body stores its next wait in the same place and a later
    // clear would erase it.
    w = {};
    s->running = true;
    s->handle.resume();
    s->running = false;
    s->suspendedFrame = frame;
    if (s->handle.done()) {
      s->done = true;
      routinesDirty_ = true;
    }
  }
  CompactRoutines();
}

void Engine::CompactRoutines() {
  if (!routinesDirty_) return;
  routinesDirty_ = false;
  // Erasing a state can destroy its coroutine, which must not happen while that coroutine is
  // executing, so running ones stay listed.
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                 [](const auto& s) { return (s->done || s->stopped) && !s->running; }),
                  routines_.end());
}

}  // namespace engine
