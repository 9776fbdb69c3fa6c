/*
 * Sends haptic pulses to a replaceable device and tells from time alone whether one is still
 * running. Play hands the pulse to the device and stores its expected end in gUntil, which
 * isPlaying compares with a fresh reading; the device itself is not asked.
 */
#include "engine/platform/haptics.h"

#include <chrono>

#include "engine/core/engine.h"

namespace engine {
namespace {

std::shared_ptr<HapticDevice>& Device() {
  static std::shared_ptr<HapticDevice> d = std::make_shared<HapticRecorder>();
  return d;
}

// A time with its source: engine time and steady_clock have unrelated origins, so isPlaying
// compares only readings with the same engine pointer.
struct Clock {
  const Engine* engine;
  double now;
};

Clock Now() {
  if (Engine* e = Engine::TryCurrent()) return {e, e->realtimeSinceStartup};
  using namespace std::chrono;
  return {nullptr, duration<double>(steady_clock::now().time_since_epoch()).count()};
}

Clock gUntil{nullptr, -1};

}  // namespace

float Haptics::Strength(HapticImpact impact) {
  switch (impact) {
    case HapticImpact::Light: return 0.35f;
    case HapticImpact::Medium: return 0.65f;
    case HapticImpact::Heavy: return 1.0f;
  }
  return 0.5f;
}

float Haptics::Seconds(HapticImpact impact) {
  switch (impact) {
    case HapticImpact::Light: return 0.04f;
    case HapticImpact::Medium: return 0.08f;
    case HapticImpact::Heavy: return 0.12f;
  }
  return 0.05f;
}

void Haptics::Play(HapticImpact impact) {
  Clock c = Now();
  // The newest pulse decides: Heavy at 10.00 ends at 10.12, but Light at 10.02 moves the end to
  // 10.06.
  gUntil = {c.engine, c.now + Seconds(impact)};
  Device()->Pulse(impact, Strength(impact), Seconds(impact));
}

bool Haptics::isPlaying() {
  Clock c = Now();
  return c.engine == gUntil.engine && c.now < gUntil.now;
}

void Haptics::SetDevice(std::shared_ptr<HapticDevice> device) {
  Device() = device ? std::move(device) : std::make_shared<HapticRecorder>();
}

std::shared_ptr<HapticDevice> Haptics::device() { return Device(); }

std::shared_ptr<HapticRecorder> Haptics::UseRecorder() {
  auto r = std::make_shared<HapticRecorder>();
  Device() = r;
  gUntil = {nullptr, -1};
  return r;
}

}  // namespace engine
