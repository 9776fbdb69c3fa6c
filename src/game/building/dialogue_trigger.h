#pragma once
// A trigger volume in front of a section's entrance: the first player fighter
// reported in it while every floor stands ready speaks, once.
#include "engine/core/ref.h"
#include "framework/injection/injected_mono.h"

class AttackController;
class GameStateController;

class DialogueTrigger : public Template::Scripts::DI::InjectedMono {
 public:
  void Update() override;
  void OnTriggerStay(engine::Collider& other) override;

  bool spoken() const { return _stopUpdate; }

  static void Describe(Template::Scripts::DI::Schema<DialogueTrigger>& s);

 protected:
  engine::Ref<AttackController> _attackController;
  engine::Ref<GameStateController> _gameStateController;
  bool _stopUpdate = false;
  bool _canBeShowed = false;
};
