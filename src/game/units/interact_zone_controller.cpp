#include "game/units/interact_zone_controller.h"

#include "engine/physics/physics.h"

std::vector<engine::Collider*> InteractZoneController::AttackColliders() const { return {}; }
std::vector<engine::Collider*> InteractZoneController::StopColliders() const { return {}; }
std::vector<engine::Collider*> InteractZoneController::MoveToEnemyColliders() const { return {}; }
