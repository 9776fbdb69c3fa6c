#pragma once
// Pops the money panel in when the scene starts; MoneyHUD marks the panel.
#include "engine/core/game_object.h"
#include "engine/core/mono_behaviour.h"
#include "engine/core/ref.h"
#include "framework/injection/injected_mono.h"

class MoneyView : public Template::Scripts::DI::InjectedMono {
 public:
  engine::Ref<engine::GameObject> _root;

  void OnSyncStart() override;

  static void Describe(Template::Scripts::DI::Schema<MoneyView>& s);
};

class MoneyHUD : public engine::MonoBehaviour {
 public:
  static void Describe(engine::Schema<MoneyHUD>&) {}
};
