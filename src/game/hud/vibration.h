#pragma once
// Haptic pulses on purchases, merges, doors, windows and the player's
// losses; pulses closer than 0.3 s to the last one are dropped.
#include "engine/core/routine.h"
#include "framework/injection/injected_mono.h"
#include "framework/signals/signals.h"

class Vibration : public Template::Scripts::DI::InjectedMono {
 public:
  static constexpr float kCoolDown = 0.3f;

  bool vibrationIsPlaying() const { return _vibrationIsPlaying; }

  static void Describe(Template::Scripts::DI::Schema<Vibration>& s);

 protected:
  void OnUnitDie(const ::OnUnitDie& signal);
  void OnMerge(const ::OnMerge& signal);
  void OnBuyUnit(const ::OnBuyUnit& signal);
  void OnWindowOpen(const IsWindow& signal);
  void OnDoorOpen(const OnOpenDoor& signal);
  void Medium();
  engine::Routine VibrationEnableRoutine();

  bool _vibrationIsPlaying = false;
};
