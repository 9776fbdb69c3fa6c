/*
 * Sets the target frame rate to fps at Start if lockFPS is on, and otherwise leaves the current
 * rate as it is.
 */
#include "game/levels/lock_fps.h"

#include "engine/core/engine.h"

void LockFPS::Start() {
  if (lockFPS) engine::Application::targetFrameRate(fps);
}

void LockFPS::Describe(engine::Schema<LockFPS>& s) {
  s.Field("lockFPS", &LockFPS::lockFPS).Field("fps", &LockFPS::fps);
}
