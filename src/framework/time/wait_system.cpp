/*
 * Runs a callback after a delay or on the next frame. The public methods start a private routine,
 * which waits and then hands the callback to ValidateAndInvokeCallBack.
 */
#include "framework/time/wait_system.h"

#include "engine/core/log.h"

namespace Template::Scripts {

engine::Coroutine WaitSystem::WaitRoutine(float seconds, engine::Action<> callBack) {
  return StartCoroutine(Wait(seconds, std::move(callBack)));
}

engine::Coroutine WaitSystem::WaitFrameRoutine(engine::Action<> callBack) {
  return StartCoroutine(WaitFrame(std::move(callBack)));
}

// The callback is taken by value because the routine's frame must own it while suspended; a
// reference could dangle by then.
engine::Routine WaitSystem::Wait(float seconds, engine::Action<> callBack) {
  co_await engine::WaitForSeconds(seconds);
  ValidateAndInvokeCallBack(callBack);
}

engine::Routine WaitSystem::WaitFrame(engine::Action<> callBack) {
  co_await engine::NextFrame{};
  ValidateAndInvokeCallBack(callBack);
}

void WaitSystem::ValidateAndInvokeCallBack(const engine::Action<>& callBack) {
  // Tested after the wait, not at the request. Both tests must pass, so a callable without a
  // target is dropped too.
  if (!callBack.target() || !callBack) return;
  try {
    callBack();
  } catch (...) {
    engine::Log::CaughtException("WaitSystem.ValidateAndInvokeCallBack");
  }
}

}  // namespace Template::Scripts
