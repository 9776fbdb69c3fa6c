/*
 * Keeps a fighter's level, stats, side and physics state in step with the fight. Setup settles
 * whether a start unit remains, finds the combat type, then uses the tag to set the side flags
 * that the signal handlers branch on. The fight's start enables the contact colliders and turns a
 * player's model to its fight pose before PhysicsState(false); an enemy gets that call when a door
 * or window of its own floor and section opens or breaks. Every frame the position is checked, and
 * a unit outside the world's bounds is reported to its HealthSystem and destroyed.
 */
#include <cmath>
#include "game/units/unit.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/effects/particle_system.h"
#include "engine/physics/physics.h"
#include "engine/tween/tween.h"
#include "framework/time/wait_system.h"
#include "game/board/save_units.h"
#include "game/board/skin_manager.h"
#include "game/units/characteristics_ui_controller.h"
#include "game/units/health_system.h"
#include "game/units/melee_combat.h"
#include "game/units/move_controller_player_unit.h"
#include "game/units/shooting_combat.h"
#include "game/units/unit_physics_controller.h"

namespace {
// Update counts a unit at or below this height as fallen out: y = -99 is still inside, y = -100 is
// not.
constexpr float kFallOutHeight = -100;
// Farther than this from the origin along any axis no level reaches: a body
// flung there by the solver never comes back into a fight.
constexpr float kWorldReach = 1000;

// The layer name is resolved once, before any object is touched, so an unknown name is logged and
// leaves every object on its old layer. Empty refs in the list are skipped.
void SetLayer(const std::vector<engine::Ref<engine::GameObject>>& objects, const char* layerName) {
  const int layer = engine::LayerMask::NameToLayer(layerName);
  if (layer < 0) {
    engine::Log::Error("Unit: no layer named \"{}\"", layerName);
    return;
  }
  for (const auto& o : objects)
    if (o) o->layer(layer);
}
}  // namespace

// Any of the five colliders may be missing. Both callers test weaponCollider first, so on a unit
// without one the bone colliders keep the state they already have.
void Unit::SetContactColliders(bool on) {
  for (engine::Collider* c : std::initializer_list<engine::Collider*>{
           weaponCollider.get(), bone1Collider.get(), bone2Collider.get(), bone3Collider.get(), bone4Collider.get()})
    if (c) c->enabled(on);
}

void Unit::OnSyncStart() {
  if (weaponCollider) SetContactColliders(false);
  _unitPhysicsController = GetComponent<UnitPhysicsController>();
  _characteristicsUIController = GetComponent<CharacteristicsUIController>();
  _skinManager = GetComponent<SkinManager>();
  if (spawnParticle) spawnParticle->Play();
  startPosition = transform().position();

  // The save decides whether a start unit remains. With no save, or no save service, and with a
  // template and signal bus at hand, it asks for a melee unit through OnBuyUnit and gives way to
  // it. A save holding units also removes it, while a save that exists but is empty leaves it
  // standing. Destroy does not leave this method, so the setup below still runs.
  if (isStartUnit) {
    std::optional<UnitsDataContainer> save;
    if (_saveUnits) save = _saveUnits->GetPlayersSave();
    if (!save) {
      if (_spawnConfig && _spawnConfig->meleeUnitTemplate && _signal)
        _signal->Fire(OnBuyUnit{.Unit = _spawnConfig->meleeUnitTemplate});
      else
        engine::Log::Warning("Unit: the start unit has no melee template to ask for; it stays");
      if (_spawnConfig && _spawnConfig->meleeUnitTemplate) engine::Destroy(&gameObject());
    } else if (!save->container.empty()) {
      engine::Destroy(&gameObject());
    }
  }

  DetectUnitType();
  if (trail) trail->SetActive(false);

  if (CompareTag("EnemyUnit")) {
    isEnemyUnit = true;
    SetLevel();
  } else if (CompareTag("PlayerUnit")) {
    isPlayerUnit = true;
    // The quarter turn about y is the board pose; OnStartFight tweens it back to zero.
    if (model) model->transform().eulerAngles(engine::Vector3(0, 90, 0));
    SetLevel();
  }
  // An enemy's objects stay on this layer until its door or window handler moves them to "Enemy".
  SetLayer(objectsToChangeLayer, "Ignore Raycast");
}

// Fills only the refs that are still empty, so SetLevel does not rely on OnSyncStart having found
// them.
void Unit::FixNulLRefs() {
  if (!_characteristicsUIController) _characteristicsUIController = GetComponent<CharacteristicsUIController>();
  if (!_skinManager) _skinManager = GetComponent<SkinManager>();
}

// Copies the stats of the unit's level over its fields, unless blockConfig is set or there is no
// config; then the values already in the fields stand.
void Unit::SetLevel() {
  FixNulLRefs();
  if (!blockConfig) {
    const int maximum = unitLevelConfig ? unitLevelConfig->MaximumLevel() : 0;
    // With a maximum of 5, level 9 plays as 5 and level 0 as 1. The test for maximum > 0 also
    // keeps std::clamp valid, since its lower bound must not exceed the upper one.
    if (maximum > 0 && (unitLevel < 1 || unitLevel > maximum)) {
      // A damaged save or a slip in a level scene: keep the fighter usable.
      const int clamped = std::clamp(unitLevel, 1, maximum);
      engine::Log::Warning("Unit {}: level {} is outside 1..{}; it plays as level {}", name(), unitLevel, maximum,
                           clamped);
      unitLevel = clamped;
    }
    if (const UnitCharacteristics* c = unitLevelConfig ? unitLevelConfig->ForLevel(unitLevel) : nullptr) {
      hp = c->hp;
      armor = c->armor;
      damage = c->damage;
      attackRange = c->attackRange;
      attackSpeed = c->attackSpeed;
      moneyReward = c->moneyReward;
    } else if (unitLevelConfig) {
      engine::Log::Warning("Unit {}: the level config has no entries; it keeps its values", name());
    }
  }
  // Taken after the config is applied, so the starting values match the stats in use, whether they
  // came from the config or were kept.
  startHp = hp;
  startArmor = armor;
  if (_characteristicsUIController) _characteristicsUIController->HideArmor(armor);
  if (_skinManager) _skinManager->ChangeSkin();
  if (_characteristicsUIController) _characteristicsUIController->SetCurrentLevelText();
}

// With a maximum of 5, level 4 can upgrade and level 5 cannot; without a config the answer is
// false.
bool Unit::CanUpgrade() const { return unitLevelConfig && unitLevel < unitLevelConfig->MaximumLevel(); }

// Melee wins if both combat components are present; with neither, characterType keeps its value.
void Unit::DetectUnitType() {
  if (GetComponent<MeleeCombat>())
    characterType = characterType::Melee;
  else if (GetComponent<ShootingCombat>())
    characterType = characterType::Shooting;
}

void Unit::OnStartFight(const OnStartGame&) {
  if (weaponCollider) SetContactColliders(true);
  if (!isPlayerUnit) return;
  // The tween ends 0.3 seconds later, when the unit may be gone, so the callback holds a Ref and
  // tests it instead of using this.
  engine::Ref<Unit> self(this);
  if (!model) {
    if (_unitPhysicsController) _unitPhysicsController->PhysicsState(false);
    return;
  }
  engine::Tweens::Rotate(model->transform(), engine::Vector3(0, 0, 0), 0.3f).OnComplete([self] {
    if (!self) return;
    // The joints were made while the model stood turned for the board; made
    // again in the fight pose, they do not tear the body round when it loosens.
    for (engine::HingeJoint* hinge : self->GetComponentsInChildren<engine::HingeJoint>())
      hinge->SetAnchor(hinge->anchor);
    // Comes after the anchors are set again, so the body is not loosened on joints made for the
    // board pose.
    if (self->_unitPhysicsController) self->_unitPhysicsController->PhysicsState(false);
  });
}

// Moves a player on to the next section; an enemy's number stays fixed, because the door and
// window handlers compare it with the signal's sector.
void Unit::OnSectionClear(const OnFinishClearSection&) {
  if (isPlayerUnit) ++sectionOfUnit;
}

void Unit::OnDoorOpen(const OnOpenDoor& signal) {
  if (isEnemyUnit) {
    // Both floor and section must match, so an enemy elsewhere in the building stays as it is. A
    // player skips this test: any door clears its isNearOfInteractable flag.
    if (floorID != signal.DoorFloor || sectionOfUnit != signal.DoorSector) return;
    if (_unitPhysicsController) _unitPhysicsController->PhysicsState(false);
    engine::Ref<Unit> self(this);
    // The physics state changes at once but the layer only after 0.3 seconds, and the callback
    // checks that the unit still exists by then.
    if (_waitSystem)
      _waitSystem->WaitRoutine(0.3f, engine::Action<>(this, [self] {
                                 if (self) SetLayer(self->objectsToChangeLayer, "Enemy");
                               }));
    return;
  }
  if (_moveControllerPlayerUnit) _moveControllerPlayerUnit->isNearOfInteractable = false;
}

void Unit::OnWindowBroke(const IsWindow& signal) {
  if (isEnemyUnit) {
    // WindowID is compared with floorID, so it has to carry the floor number for an enemy to
    // react.
    if (floorID != signal.WindowID || sectionOfUnit != signal.SectorID) return;
    StartCoroutine(WaitToChangeLayer());
    if (_unitPhysicsController) _unitPhysicsController->PhysicsState(false);
    return;
  }
  if (_moveControllerPlayerUnit) _moveControllerPlayerUnit->isNearOfInteractable = false;
}

engine::Routine Unit::WaitToChangeLayer() {
  co_await engine::WaitForSeconds(0.2f);
  SetLayer(objectsToChangeLayer, "Enemy");
}

// Pushes the other body, not this unit, along negative z when it is tagged "Dead". The strength
// follows this unit's side: 15 for an enemy, 20 for a player.
void Unit::OnTriggerEnter(engine::Collider& other) {
  if (!other.CompareTag("Dead")) return;
  if (!isEnemyUnit && !isPlayerUnit) return;
  auto* body = other.GetComponent<engine::Rigidbody>();
  if (!body) return;
  body->AddForce(engine::Vector3(0, 0, isEnemyUnit ? -15.0f : -20.0f), engine::ForceMode::Impulse);
}

void Unit::Update() {
  if (_fellOut) return;
  const engine::Vector3 p = transform().position();
  // Written as a test for being inside, so a NaN coordinate fails its comparison and the unit is
  // treated as out of the world.
  if (p.y > kFallOutHeight && std::abs(p.x) < kWorldReach && p.y < kWorldReach && std::abs(p.z) < kWorldReach) return;
  // Set before the calls below, so the death report and the destruction happen once even if Update
  // runs again.
  _fellOut = true;
  // A living fighter that leaves the world still counts as fallen, or the
  // fight's counters never reach zero and the level never ends.
  if (auto* health = GetComponent<HealthSystem>()) health->LeaveTheWorld();
  engine::Destroy(&gameObject());
}

void Unit::Describe(Template::Scripts::DI::Schema<Unit>& s) {
  // The members that In and Get name are the ones the methods above test for null before use, and
  // the Sub entries name the four signal handlers.
  s.Field("unitLevelConfig", &Unit::unitLevelConfig)
      .Field("spawnConfig", &Unit::spawnConfig)
      .Field("unitType", &Unit::unitType)
      .Field("unitLevel", &Unit::unitLevel)
      .Field("model", &Unit::model)
      .Field("trail", &Unit::trail)
      .Field("isStartUnit", &Unit::isStartUnit)
      .Field("blockConfig", &Unit::blockConfig)
      .Field("hp", &Unit::hp)
      .Field("armor", &Unit::armor)
      .Field("damage", &Unit::damage)
      .Field("attackRange", &Unit::attackRange)
      .Field("attackSpeed", &Unit::attackSpeed)
      .Field("moneyReward", &Unit::moneyReward)
      .Field("id", &Unit::id)
      .Field("currentSpawnPointIndex", &Unit::currentSpawnPointIndex)
      .Field("characterType", &Unit::characterType)
      .Field("spawnParticle", &Unit::spawnParticle)
      .Field("weaponCollider", &Unit::weaponCollider)
      .Field("bone1Collider", &Unit::bone1Collider)
      .Field("bone2Collider", &Unit::bone2Collider)
      .Field("bone3Collider", &Unit::bone3Collider)
      .Field("bone4Collider", &Unit::bone4Collider)
      .Field("objectsToChangeLayer", &Unit::objectsToChangeLayer)
      .Field("_spawnConfig", &Unit::_spawnConfig)
      .Field("sectionOfUnit", &Unit::sectionOfUnit)
      .Field("floorID", &Unit::floorID)
      .In(&Unit::_signal)
      .In(&Unit::_waitSystem)
      .In(&Unit::_saveUnits)
      .Get(&Unit::_moveControllerPlayerUnit)
      .Sub<&Unit::OnStartFight>()
      .Sub<&Unit::OnSectionClear>()
      .Sub<&Unit::OnDoorOpen>()
      .Sub<&Unit::OnWindowBroke>();
}
