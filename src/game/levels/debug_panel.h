#pragma once
// The designers' tools on screen: money buttons and time-scale buttons in a
// small strip at the top left, over every other canvas. The app places it in
// each level only when started with --debug, so a player never meets it.
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "framework/injection/injected_mono.h"

class Cheats;
class TimeScaler;

class DebugPanel : public Template::Scripts::DI::InjectedMono {
 public:
  static constexpr int kSortingOrder = 1000;

  void OnSyncStart() override;
  // Adds the panel with its tools to a level being built.
  static engine::GameObject* AddTo(engine::Scene& scene);

  static void Describe(Template::Scripts::DI::Schema<DebugPanel>& s);

 private:
  void AddButton(engine::GameObject* canvas, int index, const char* label, void (DebugPanel::*press)());
  void AddMoney100();
  void AddMoney1000();
  void QuarterSpeed();
  void FullSpeed();
  void SetSpeed(float scale);

  engine::Ref<Cheats> _cheats;
  engine::Ref<TimeScaler> _timeScaler;
};
