#pragma once
// Lets the player abandon a fight: hidden until the fight starts, it ends
// the level the way a loss does.
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "framework/injection/injected_mono.h"
#include "framework/signals/signals.h"

class RestartButton : public Template::Scripts::DI::InjectedMono {
 public:
  engine::Ref<engine::GameObject> restartButtonObject;

  void OnSyncStart() override;
  void RestartGame();

  static void Describe(Template::Scripts::DI::Schema<RestartButton>& s);

 protected:
  void OnStart(const OnStartGame& signal);
  engine::Routine ShowButton();

  Template::Scripts::Signal::SignalBus* _signal = nullptr;
};
