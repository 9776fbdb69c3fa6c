/*
 * Makes one player fighter speak during the attack. Update refreshes whether all three floors hold
 * a unit, and OnTriggerStay uses that state; being reported repeatedly, a fighter already inside
 * can still speak once the floors become ready.
 */
#include "game/building/dialogue_trigger.h"

#include "engine/physics/physics.h"
#include "game/building/dialogue_controller.h"
#include "game/levels/game_state_controller.h"
#include "game/units/attack_controller.h"

void DialogueTrigger::Update() {
  if (!_attackController) return;
  const AttackController& a = *_attackController;
  _canBeShowed = a.interactableBottomHasUnit && a.interactableMiddleHasUnit && a.interactableTopHasUnit;
}

void DialogueTrigger::OnTriggerStay(engine::Collider& other) {
  if (_stopUpdate || !_gameStateController || !_gameStateController->isAttack || !_canBeShowed) return;
  if (!other.CompareTag("PlayerUnit")) return;
  // Set before the bubble is looked up, so a fighter without one also uses up the single chance.
  _stopUpdate = true;
  // The bubble sits on the fighter's root or below it.
  engine::GameObject* owner = &other.gameObject();
  if (engine::Rigidbody* body = other.attachedRigidbody()) owner = &body->gameObject();
  if (auto* bubble = owner->GetComponentInChildren<DialogueController>()) bubble->ShowDialogue();
}

void DialogueTrigger::Describe(Template::Scripts::DI::Schema<DialogueTrigger>& s) {
  s.Find(&DialogueTrigger::_attackController).Find(&DialogueTrigger::_gameStateController);
}
