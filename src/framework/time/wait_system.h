#pragma once
// The shared call-back-later service of a scene. Requests run as routines on
// the service's own object, so they outlive the component that asked.
#include "engine/core/action.h"
#include "engine/core/mono_behaviour.h"

namespace Template::Scripts {

class WaitSystem : public engine::MonoBehaviour {
 public:
  // Calls back once `seconds` of scaled game time have passed (never in the
  // frame of the request).
  engine::Coroutine WaitRoutine(float seconds, engine::Action<> callBack);
  // Calls back on the next frame.
  engine::Coroutine WaitFrameRoutine(engine::Action<> callBack);
  // Nothing when the callback has no target; its error is logged, not raised.
  static void ValidateAndInvokeCallBack(const engine::Action<>& callBack);

 private:
  engine::Routine Wait(float seconds, engine::Action<> callBack);
  engine::Routine WaitFrame(engine::Action<> callBack);
};

}  // namespace Template::Scripts
