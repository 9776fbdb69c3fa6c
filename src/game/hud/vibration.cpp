/*
 * Answers game signals with a light or medium haptic pulse. Merges, windows and doors go through
 * Medium, while purchases and deaths play the light pulse themselves. All of them share
 * _vibrationIsPlaying, so a pulse of either strength holds back both kinds until the cool-down
 * ends.
 */
#include "game/hud/vibration.h"

#include "engine/platform/haptics.h"
#include "game/hud/settings_handler.h"

void Vibration::Medium() {
  if (_vibrationIsPlaying || !SettingsHandler::IsHaptic()) return;
  engine::Haptics::MediumImpact();
  StartCoroutine(VibrationEnableRoutine());
}

void Vibration::OnMerge(const ::OnMerge&) { Medium(); }
void Vibration::OnWindowOpen(const IsWindow&) { Medium(); }
void Vibration::OnDoorOpen(const OnOpenDoor&) { Medium(); }

void Vibration::OnBuyUnit(const ::OnBuyUnit&) {
  if (_vibrationIsPlaying || !SettingsHandler::IsHaptic()) return;
  engine::Haptics::LightImpact();
  StartCoroutine(VibrationEnableRoutine());
}

void Vibration::OnUnitDie(const ::OnUnitDie& signal) {
  // An enemy's death returns before the cool-down starts, so it can't hold back a pulse for
  // something else.
  if (_vibrationIsPlaying || !signal.IsPlayerUnit || !SettingsHandler::IsHaptic()) return;
  engine::Haptics::LightImpact();
  StartCoroutine(VibrationEnableRoutine());
}

// A pulse at 0 s keeps the flag up until about 0.3 s: a purchase at 0.2 s is dropped, not queued,
// and doesn't lengthen the wait, so one at 0.4 s plays.
engine::Routine Vibration::VibrationEnableRoutine() {
  _vibrationIsPlaying = true;
  co_await engine::WaitForSeconds(kCoolDown);
  _vibrationIsPlaying = false;
}

void Vibration::Describe(Template::Scripts::DI::Schema<Vibration>& s) {
  s.Sub<&Vibration::OnUnitDie>()
      .Sub<&Vibration::OnMerge>()
      .Sub<&Vibration::OnBuyUnit>()
      .Sub<&Vibration::OnWindowOpen>()
      .Sub<&Vibration::OnDoorOpen>();
}
