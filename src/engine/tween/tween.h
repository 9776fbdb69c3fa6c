#pragma once
// Tweens: values driven from where they are to a goal over a duration along an
// ease. They advance in the frame's animation stage on scaled time (unless set
// to real time), start from the value their target has when they begin (after
// any delay), and die silently, without their completion callback, when their
// target object is destroyed. A finished tween is gone: its handle then reads
// as inactive.
//
//   Tweens::Scale(panel.transform(), 1, 0.5f).SetEase(Ease::OutBounce)
//       .OnComplete([] { ... });
#include <functional>
#include <memory>

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween_targets.h"

namespace engine {

class Engine;

enum class LoopType {
  Restart,  // every loop runs from the start value to the goal
  Yoyo,     // every other loop runs back
};

namespace detail {
struct TweenCore;
}

// A handle to one tween; cheap to copy. Calls on a handle of a finished or
// killed tween do nothing.
class Tween {
 public:
  Tween() = default;

  Tween& SetEase(Ease ease);
  // Seconds to wait before starting; the start value is read at the end of it.
  Tween& SetDelay(float seconds);
  // Number of runs in all; -1 loops forever.
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  // Advance on real time, unaffected by the time scale.
  Tween& SetIgnoreTimeScale(bool ignore = true);
  // Called once, after the last loop (or on a completing kill).
  Tween& OnComplete(std::function<void()> fn);
  // Called at the end of every loop.
  Tween& OnStepComplete(std::function<void()> fn);

  // Stops the tween. With complete, it first jumps to its final value and
  // runs its completion callback (unless its target is gone).
  void Kill(bool complete = false);
  void Complete() { Kill(true); }
  void Pause();
  void Play();

  bool IsActive() const;   // neither finished nor killed, target alive
  bool IsPlaying() const;  // active, not paused, past its delay
  bool IsComplete() const; // reached its end
  float Duration() const;
  // Seconds run in the current loop (0 during the delay).
  float Elapsed() const;
  int CompletedLoops() const;

  explicit operator bool() const { return IsActive(); }

 private:
  friend class Tweens;
  explicit Tween(std::shared_ptr<detail::TweenCore> core) : core_(std::move(core)) {}
  std::shared_ptr<detail::TweenCore> core_;
};

// Starting tweens. Each returns a handle for further settings.
class Tweens {
 public:
  // The ease of tweens that set none (out-quad).
  static Ease defaultEase;

  static Tween Move(Transform& t, const Vector3& to, float duration);
  static Tween MoveX(Transform& t, float to, float duration);
  static Tween MoveY(Transform& t, float to, float duration);
  static Tween MoveZ(Transform& t, float to, float duration);
  static Tween LocalMove(Transform& t, const Vector3& to, float duration);
  static Tween LocalMoveX(Transform& t, float to, float duration);
  static Tween LocalMoveY(Transform& t, float to, float duration);
  static Tween LocalMoveZ(Transform& t, float to, float duration);
  // Euler angles in degrees; turns the shortest way.
  static Tween Rotate(Transform& t, const Vector3& eulerDegrees, float duration);
  static Tween LocalRotate(Transform& t, const Vector3& eulerDegrees, float duration);
  static Tween RotateQuaternion(Transform& t, const Quaternion& to, float duration);
  static Tween LocalRotateQuaternion(Transform& t, const Quaternion& to, float duration);
  // Local scale, uniform or per axis.
  static Tween Scale(Transform& t, float to, float duration);
  static Tween Scale(Transform& t, const Vector3& to, float duration);

  // Interface elements: the target must be an engine object to die with it.
  static Tween Fade(IOpacity& target, float to, float duration);
  static Tween FillAmount(IFillAmount& target, float to, float duration);

  // Any float through a getter and a setter; with a target object, the tween
  // dies with it. Without one it outlives scene loads: give a target whenever
  // the callbacks touch scene objects.
  static Tween To(std::function<float()> getter, std::function<void(float)> setter, float to, float duration,
                  const Object* target = nullptr);
  // From a fixed start to a goal, each value handed to `onValue`.
  static Tween Value(float from, float to, float duration, std::function<void(float)> onValue,
                     const Object* target = nullptr);

  // Kills every tween whose target is `target` (a transform, an element, or
  // the object given to To/Value; for a game object, also its transform's);
  // returns how many.
  static int Kill(const Object& target, bool complete = false);
  static int KillAll(bool complete = false);
  // Joins the engine's animation stage now. The stage runs its systems in the
  // order they joined, and tweens go before animators: an app calls this
  // before anything else joins that stage. Tweens join on their own otherwise.
  static void Prepare(Engine& engine);
  // Running tweens of the current engine.
  static int ActiveCount();
  static int ActiveCount(const Object& target);

  // Runs a tween kind of the engine's own (see tween.cpp).
  static Tween Start(std::shared_ptr<detail::TweenCore> core);
};

}  // namespace engine
