#pragma once
// Tap to start: shown one frame after the scene starts; the first tap
// release squashes its object, hides the menu and announces the start.
#include <functional>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "framework/injection/injected_mono.h"
#include "framework/signals/signals.h"

class StartMenu : public Template::Scripts::DI::InjectedMono {
 public:
  using OnStartLevel = ::OnStartLevel;

  engine::Ref<engine::GameObject> _view;
  bool IsTap = true;
  engine::Ref<engine::GameObject> _squashObject;  // optional
  float squashTime = 0.25f;                       // seconds of real time

  void Start() override;
  void Update() override;
  void OnClick();

  static void Describe(Template::Scripts::DI::Schema<StartMenu>& s);

 private:
  engine::Routine ShowView();
  engine::Routine Squash(std::function<void()> done);

  Template::Scripts::Signal::SignalBus* _signalBus = nullptr;
  bool _clicked = false;
};
