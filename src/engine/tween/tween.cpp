/*
 * Runs timed changes of values for the current engine. A factory in Tweens builds a core for one
 * kind of target, Start gives it the default ease and adds it to the engine's TweenSystem, and the
 * returned Tween handle shares that core, so its setters act on the running tween. Step, in the
 * animation stage, advances the cores by frame time; Begin reads the start value when the delay is
 * over, then Apply writes the eased positions. Finished cores stay listed until a Step drops them.
 * A core also ends when its target's Life is no longer alive.
 */
#include "engine/tween/tween.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace engine {

Ease Tweens::defaultEase = Ease::OutQuad;

namespace detail {

// State and clock of one tween; the derived types supply Begin and Apply. It goes through delay,
// start, loops and finish, and finished is never cleared, so a done tween cannot run again. Begin
// is called once, before any Apply, because Apply interpolates from the value it stored.
struct TweenCore {
  virtual ~TweenCore() = default;
  // Reads the start value from the target.
  virtual void Begin() = 0;
  // Sets the target to the value at eased position e (0 start, 1 goal).
  virtual void Apply(float e) = 0;

  std::shared_ptr<Life> life;  // the target's; none for a free value
  const void* target = nullptr;
  float duration = 0;
  float delay = 0;
  double delayLeft = 0;  // double: sixty frames of 1/60 s must make a whole second
  // Time into the current loop, without the delay or the loops already done.
  double elapsed = 0;
  int loops = 1;
  int completedLoops = 0;
  LoopType loopType = LoopType::Restart;
  EaseFunction ease = nullptr;
  long long createdFrame = -1;
  bool started = false;
  bool finished = false;  // completed or killed
  bool complete = false;
  bool paused = false;
  bool ignoreTimeScale = false;
  std::function<void()> onComplete;
  std::function<void()> onStepComplete;

  bool TargetAlive() const { return !life || life->alive; }

  float EasedAt(float t) const {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    return ease(t);
  }
  // Position within the current loop, with yoyo legs running back.
  void ApplyLoopPosition(float t) {
    // Odd loops of a yoyo run back: at t 0.25 such a loop shows the ease at 0.75, so the curve is
    // retraced.
    const bool back = loopType == LoopType::Yoyo && (completedLoops % 2 == 1);
    Apply(back ? EasedAt(1 - t) : EasedAt(t));
  }
  void ApplyFinal() {
    // The last run ends at the goal, or at the start after an even yoyo.
    const bool back = loopType == LoopType::Yoyo && loops > 0 && loops % 2 == 0;
    // Two yoyo loops end at the start, three at the goal. An endless yoyo that is killed with
    // completion goes to the goal, as loops is -1.
    Apply(back ? 0.0f : 1.0f);
  }

  // An exception is logged here and stops neither the tween nor the others in the same Step.
  static void Call(const std::function<void()>& fn, const char* where) {
    if (!fn) return;
    try {
      fn();
    } catch (...) {
      Log::CaughtException(where);
    }
  }

  void Finish(bool completed) {
    finished = true;
    complete = completed;
    // Moved out first: the callback runs from a local, and finished is already set, so a Kill from
    // inside it returns at once.
    std::function<void()> done = std::move(onComplete);
    onComplete = nullptr;
    onStepComplete = nullptr;
    if (completed) Call(done, "Tween.OnComplete");
  }

  // Advances by dt seconds; false once the tween is over.
  bool Advance(double dt) {
    // A tween killed since the last Step returns here, which tells Step to remove it.
    if (finished) return false;
    if (!TargetAlive()) {
      finished = true;  // dies silently with its target
      onComplete = nullptr;
      onStepComplete = nullptr;
      return false;
    }
    if (paused) return true;
    if (delayLeft > 0) {
      delayLeft -= dt;
      if (delayLeft > 0) return true;
      // The time left over goes to the run: with 0.1 s of delay left and a frame of 0.25 s, the
      // tween starts 0.15 s in.
      dt = -delayLeft;
      delayLeft = 0;
    }
    if (!started) {
      // Begin waits until the delay is over, so the start value is the target's at that moment,
      // not at creation.
      started = true;
      Begin();
    }
    if (duration <= 0) {
      if (loops < 0) {  // an endless loop of no length just holds the goal
        Apply(1);
        return true;
      }
      ApplyFinal();
      Finish(true);
      return false;
    }
    elapsed += dt;
    // A long frame can end several loops: with duration 0.25 and 0.625 s elapsed, two loops
    // complete and 0.125 s stays for the third.
    while (elapsed >= duration) {
      if (loops >= 0 && completedLoops + 1 >= loops) {
        completedLoops = loops;
        elapsed = duration;
        ApplyFinal();
        Call(onStepComplete, "Tween.OnStepComplete");
        // The step callback may have killed the tween or destroyed its target; onComplete must not
        // follow then.
        if (finished || !TargetAlive()) return false;
        Finish(true);
        return false;
      }
      elapsed -= duration;
      ++completedLoops;
      Call(onStepComplete, "Tween.OnStepComplete");
      if (finished) return false;
    }
    ApplyLoopPosition(static_cast<float>(elapsed / duration));
    return true;
  }

  // With completeIt, a tween still in its delay reads its start value first and then jumps to the
  // end value. Without it, or with a dead target, the value stays as it is and no callback runs.
  void Kill(bool completeIt) {
    if (finished) return;
    if (completeIt && TargetAlive()) {
      if (!started) {
        started = true;
        Begin();
      }
      ApplyFinal();
      Finish(true);
    } else {
      Finish(false);
    }
  }
};

namespace {

Vector3 Lerp(const Vector3& a, const Vector3& b, float e) { return a + (b - a) * e; }

enum class Space { World, Local };

struct MoveTween final : TweenCore {
  Transform* t;
  Space space;
  Vector3 from{}, to;
  int axis;  // -1 all three, else only that axis
  MoveTween(Transform& tr, Space s, Vector3 goal, int a) : t(&tr), space(s), to(goal), axis(a) {}
  Vector3 Get() const { return space == Space::World ? t->position() : t->localPosition(); }
  void Set(const Vector3& p) {
    if (space == Space::World)
      t->position(p);
    else
      t->localPosition(p);
  }
  void Begin() override { from = Get(); }
  void Apply(float e) override {
    if (axis < 0) {
      Set(Lerp(from, to, e));
      return;
    }
    Vector3 p = Get();  // the other axes stay free for other code
    // Only this component is replaced: from x 1 to 5 at e 0.5 writes x 3 and keeps the y and z
    // just read.
    p[axis] = from[axis] + (to[axis] - from[axis]) * e;
    Set(p);
  }
};

// slerp takes the shorter arc, so a turn of 270 degrees runs as 90 the other way. The goal is
// normalised on entry because slerp expects unit quaternions.
struct RotateTween final : TweenCore {
  Transform* t;
  Space space;
  Quaternion from{1, 0, 0, 0}, to;
  RotateTween(Transform& tr, Space s, Quaternion goal) : t(&tr), space(s), to(glm::normalize(goal)) {}
  void Begin() override { from = space == Space::World ? t->rotation() : t->localRotation(); }
  void Apply(float e) override {
    // Past the ends (back eases) the turn goes on along the same arc.
    const Quaternion q = glm::normalize(glm::slerp(from, to, e));
    if (space == Space::World)
      t->rotation(q);
    else
      t->localRotation(q);
  }
};

struct ScaleTween final : TweenCore {
  Transform* t;
  Vector3 from{}, to;
  ScaleTween(Transform& tr, Vector3 goal) : t(&tr), to(goal) {}
  void Begin() override { from = t->localScale(); }
  void Apply(float e) override { t->localScale(Lerp(from, to, e)); }
};

// Drives a plain value through functions. With fixedStart the start is the from set by Value;
// otherwise the getter supplies it, and without a getter it stays 0.
struct FloatTween final : TweenCore {
  std::function<float()> get;
  std::function<void(float)> set;
  float from = 0, to;
  bool fixedStart = false;
  FloatTween(std::function<float()> g, std::function<void(float)> s, float goal)
      : get(std::move(g)), set(std::move(s)), to(goal) {}
  void Begin() override {
    if (!fixedStart && get) from = get();
  }
  void Apply(float e) override {
    if (set) set(from + (to - from) * e);
  }
};

// One type serves both opacity and fill amount through member pointers. target_ is what gets
// written; the inherited target is only compared, in Kill and ActiveCount.
template <class I>
struct InterfaceTween final : TweenCore {
  I* target_;
  float from = 0, to;
  float (I::*get)() const;
  void (I::*set)(float);
  InterfaceTween(I& t, float goal, float (I::*g)() const, void (I::*s)(float))
      : target_(&t), to(goal), get(g), set(s) {}
  void Begin() override { from = (target_->*get)(); }
  void Apply(float e) override { (target_->*set)(from + (to - from) * e); }
};

// The tweens of one engine, advanced in its animation stage. It lives as long
// as the engine, which owns it.
class TweenSystem {
 public:
  static TweenSystem& Of(Engine& e) {
    return *e.ctx<TweenSystem>([&e] {
      auto sys = std::make_shared<TweenSystem>();
      sys->engine_ = &e;
      TweenSystem* system = sys.get();
      e.AddStage(Stage::Animation, [system] { system->Step(); }, StageOrder::kTweens);
      return sys;
    });
  }
  // Unlike Of it creates nothing; callers read null as no tweens.
  static TweenSystem* Find(Engine& e) { return e.findCtx<TweenSystem>().get(); }

  void Add(std::shared_ptr<TweenCore> core) {
    core->createdFrame = engine_->frameCount;
    // running_ must keep its order and length while Step walks it.
    if (stepping_)
      pending_.push_back(std::move(core));
    else
      running_.push_back(std::move(core));
  }

  void Step() {
    const float scaled = engine_->deltaTime;
    const float real = engine_->unscaledDeltaTime;
    const long long frame = engine_->frameCount;
    stepping_ = true;
    bool anyDone = false;
    // Tweens started during this pass (from callbacks) join the next frame.
    for (std::size_t i = 0, n = running_.size(); i < n; ++i) {
      TweenCore& c = *running_[i];
      // A tween made earlier in this frame starts here without time passing,
      // so it lasts its full duration from the frame that made it.
      const float dt = c.createdFrame == frame ? 0.0f : (c.ignoreTimeScale ? real : scaled);
      if (!c.Advance(dt)) anyDone = true;
    }
    stepping_ = false;
    // Removal waits for the end of the walk and keeps the order, so of two tweens on one value the
    // later started still writes last.
    if (anyDone)
      running_.erase(std::remove_if(running_.begin(), running_.end(), [](const auto& c) { return c->finished; }),
                     running_.end());
    if (!pending_.empty()) {
      running_.insert(running_.end(), pending_.begin(), pending_.end());
      pending_.clear();
    }
  }

  // Calls f on each unfinished tween and counts those for which it returns true. finished is
  // tested at each turn, so one killed by an earlier callback is skipped.
  template <class F>
  int ForEach(F&& f) {
    int n = 0;
    // Callbacks may start or kill tweens: walk a snapshot.
    std::vector<std::shared_ptr<TweenCore>> all = running_;
    all.insert(all.end(), pending_.begin(), pending_.end());
    for (auto& c : all)
      if (!c->finished && f(*c)) ++n;
    return n;
  }

 private:
  Engine* engine_ = nullptr;
  bool stepping_ = false;
  std::vector<std::shared_ptr<TweenCore>> running_;
  std::vector<std::shared_ptr<TweenCore>> pending_;
};

// Shares the target's Life so the tween can notice its end without touching the target. With a
// null target the tween runs until it finishes or is killed.
template <class T>
std::shared_ptr<T> Targeted(std::shared_ptr<T> core, const Object* target) {
  if (target) {
    core->life = target->life();
    core->target = target;
  }
  return core;
}

float NonNegative(float d) { return d > 0 ? d : 0; }

}  // namespace
}  // namespace detail

using detail::TweenCore;

// ---- handle -------------------------------------------------------------------

Tween& Tween::SetEase(Ease ease) {
  if (core_) core_->ease = EaseCurve(ease);
  return *this;
}
Tween& Tween::SetDelay(float seconds) {
  // No effect once the tween has started; before that, the whole delay begins again.
  if (core_ && !core_->started) core_->delay = core_->delayLeft = detail::NonNegative(seconds);
  return *this;
}
Tween& Tween::SetLoops(int loops, LoopType type) {
  if (core_) {
    // 0 counts as one loop, and any negative number as endless.
    core_->loops = loops < 0 ? -1 : std::max(1, loops);
    core_->loopType = type;
  }
  return *this;
}
Tween& Tween::SetIgnoreTimeScale(bool ignore) {
  if (core_) core_->ignoreTimeScale = ignore;
  return *this;
}
Tween& Tween::OnComplete(std::function<void()> fn) {
  if (core_ && !core_->finished) core_->onComplete = std::move(fn);
  return *this;
}
Tween& Tween::OnStepComplete(std::function<void()> fn) {
  if (core_ && !core_->finished) core_->onStepComplete = std::move(fn);
  return *this;
}
void Tween::Kill(bool complete) {
  if (core_) core_->Kill(complete);
}
void Tween::Pause() {
  if (core_) core_->paused = true;
}
void Tween::Play() {
  if (core_) core_->paused = false;
}
// True also while delayed or paused; IsPlaying excludes both.
bool Tween::IsActive() const { return core_ && !core_->finished && core_->TargetAlive(); }
bool Tween::IsPlaying() const { return IsActive() && !core_->paused && core_->delayLeft <= 0; }
bool Tween::IsComplete() const { return core_ && core_->complete; }
float Tween::Duration() const { return core_ ? core_->duration : 0; }
float Tween::Elapsed() const { return core_ ? static_cast<float>(core_->elapsed) : 0; }
int Tween::CompletedLoops() const { return core_ ? core_->completedLoops : 0; }

// ---- starting -----------------------------------------------------------------

Tween Tweens::Start(std::shared_ptr<TweenCore> core) {
  // Taken at the start, so a later change of defaultEase leaves this tween alone.
  core->ease = EaseCurve(defaultEase);
  core->duration = detail::NonNegative(core->duration);
  // Adding does not advance the tween, so setters chained on the returned handle take effect
  // before its first step.
  detail::TweenSystem::Of(Engine::Current()).Add(core);
  return Tween(std::move(core));
}

namespace {
template <class T, class... A>
Tween StartOn(const Object* target, float duration, A&&... args) {
  auto core = detail::Targeted(std::make_shared<T>(std::forward<A>(args)...), target);
  core->duration = duration;
  return Tweens::Start(core);
}
}  // namespace

using detail::MoveTween;
using detail::RotateTween;
using detail::ScaleTween;
using detail::Space;

Tween Tweens::Move(Transform& t, const Vector3& to, float d) { return StartOn<MoveTween>(&t, d, t, Space::World, to, -1); }
Tween Tweens::MoveX(Transform& t, float to, float d) {
  return StartOn<MoveTween>(&t, d, t, Space::World, Vector3(to, 0, 0), 0);
}
Tween Tweens::MoveY(Transform& t, float to, float d) {
  return StartOn<MoveTween>(&t, d, t, Space::World, Vector3(0, to, 0), 1);
}
Tween Tweens::MoveZ(Transform& t, float to, float d) {
  return StartOn<MoveTween>(&t, d, t, Space::World, Vector3(0, 0, to), 2);
}
Tween Tweens::LocalMove(Transform& t, const Vector3& to, float d) {
  return StartOn<MoveTween>(&t, d, t, Space::Local, to, -1);
}
Tween Tweens::LocalMoveX(Transform& t, float to, float d) {
  return StartOn<MoveTween>(&t, d, t, Space::Local, Vector3(to, 0, 0), 0);
}
Tween Tweens::LocalMoveY(Transform& t, float to, float d) {
  return StartOn<MoveTween>(&t, d, t, Space::Local, Vector3(0, to, 0), 1);
}
Tween Tweens::LocalMoveZ(Transform& t, float to, float d) {
  return StartOn<MoveTween>(&t, d, t, Space::Local, Vector3(0, 0, to), 2);
}
Tween Tweens::Rotate(Transform& t, const Vector3& e, float d) {
  return StartOn<RotateTween>(&t, d, t, Space::World, EulerToQuaternion(e));
}
Tween Tweens::LocalRotate(Transform& t, const Vector3& e, float d) {
  return StartOn<RotateTween>(&t, d, t, Space::Local, EulerToQuaternion(e));
}
Tween Tweens::RotateQuaternion(Transform& t, const Quaternion& q, float d) {
  return StartOn<RotateTween>(&t, d, t, Space::World, q);
}
Tween Tweens::LocalRotateQuaternion(Transform& t, const Quaternion& q, float d) {
  return StartOn<RotateTween>(&t, d, t, Space::Local, q);
}
Tween Tweens::Scale(Transform& t, float to, float d) { return StartOn<ScaleTween>(&t, d, t, Vector3(to)); }
Tween Tweens::Scale(Transform& t, const Vector3& to, float d) { return StartOn<ScaleTween>(&t, d, t, to); }

// The cast finds the Object behind the interface. If there is none the tween watches no life, so
// the caller must kill it before the target goes.
Tween Tweens::Fade(IOpacity& target, float to, float d) {
  return StartOn<detail::InterfaceTween<IOpacity>>(dynamic_cast<const Object*>(&target), d, target, to,
                                                   &IOpacity::GetOpacity, &IOpacity::SetOpacity);
}
Tween Tweens::FillAmount(IFillAmount& target, float to, float d) {
  return StartOn<detail::InterfaceTween<IFillAmount>>(dynamic_cast<const Object*>(&target), d, target, to,
                                                      &IFillAmount::GetFillAmount, &IFillAmount::SetFillAmount);
}

Tween Tweens::To(std::function<float()> getter, std::function<void(float)> setter, float to, float d,
                 const Object* target) {
  return StartOn<detail::FloatTween>(target, d, std::move(getter), std::move(setter), to);
}

Tween Tweens::Value(float from, float to, float d, std::function<void(float)> onValue, const Object* target) {
  auto core = detail::Targeted(std::make_shared<detail::FloatTween>(nullptr, std::move(onValue), to), target);
  core->from = from;
  // Makes Begin keep the given from, so the null getter is not needed.
  core->fixedStart = true;
  core->duration = d;
  return Start(core);
}

int Tweens::Kill(const Object& target, bool complete) {
  Engine* e = Engine::TryCurrent();
  auto* sys = e ? detail::TweenSystem::Find(*e) : nullptr;
  if (!sys) return 0;
  // An object's tweens run on its transform.
  const auto* go = dynamic_cast<const GameObject*>(&target);
  const Object* transform = go && go->alive() ? &go->transform() : nullptr;
  return sys->ForEach([&](TweenCore& c) {
    // Both sides are addresses of the Object base, so comparing them works for targets of any
    // derived type.
    if (c.target != &target && (!transform || c.target != transform)) return false;
    c.Kill(complete);
    return true;
  });
}

int Tweens::KillAll(bool complete) {
  Engine* e = Engine::TryCurrent();
  auto* sys = e ? detail::TweenSystem::Find(*e) : nullptr;
  if (!sys) return 0;
  return sys->ForEach([&](TweenCore& c) {
    c.Kill(complete);
    return true;
  });
}

void Tweens::Prepare(Engine& engine) { detail::TweenSystem::Of(engine); }

int Tweens::ActiveCount() {
  Engine* e = Engine::TryCurrent();
  auto* sys = e ? detail::TweenSystem::Find(*e) : nullptr;
  // Counts tweens that wait or are paused too, but not those whose target has died and which no
  // Step has dropped yet.
  return sys ? sys->ForEach([](TweenCore& c) { return c.TargetAlive(); }) : 0;
}

int Tweens::ActiveCount(const Object& target) {
  Engine* e = Engine::TryCurrent();
  auto* sys = e ? detail::TweenSystem::Find(*e) : nullptr;
  return sys ? sys->ForEach([&](TweenCore& c) { return c.target == &target && c.TargetAlive(); }) : 0;
}

}  // namespace engine
