/*
 * Takes damage from armour first and hit points second, then updates the bars, plays the hit sound
 * and checks for death. Death is reached either through CheckIfDead, which also throws and settles
 * the ragdoll, or through LeaveTheWorld, which does not. Both share the _dead flag, so OnUnitDie
 * is fired at most once per fighter. Obstacles take a separate path with their own hp and are
 * simply switched off when broken.
 */
#include "game/units/health_system.h"

#include "engine/audio/audio_source.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "framework/time/wait_system.h"
#include "game/units/characteristics_ui_controller.h"
#include "game/units/sound_clips.h"
#include "game/units/unit.h"
#include "game/units/unit_physics_controller.h"

namespace {
// Seconds from the death to the braking, and the drag that stops the ragdoll.
constexpr float kRagdollBrakeAfter = 0.45f;
constexpr float kRagdollDrag = 4.0f;
// Below these (m/s, rad/s) a dead fighter's part counts as lying still.
constexpr float kRagdollRestSpeed = 0.6f;
constexpr float kRagdollRestSpin = 2.0f;
}  // namespace

// The sources get their clips and volumes only when a sounds config is set; the sibling components
// are looked up either way, and each may be null.
void HealthSystem::OnSyncStart() {
  if (soundsConfig) {
    if (audioSourceMelee) SetUpSource(*audioSourceMelee, soundsConfig->meleeHit, soundsConfig->meleeHitVolume);
    if (audioSourceBullet) SetUpSource(*audioSourceBullet, soundsConfig->shooterHit, soundsConfig->shooterHitVolume);
  }
  _unit = GetComponent<Unit>();
  _characteristicsUIController = GetComponent<CharacteristicsUIController>();
  _rb = GetComponent<engine::Rigidbody>();
  _unitPhysicsController = GetComponent<UnitPhysicsController>();
}

void HealthSystem::Update() {
  // An obstacle has no fighter to copy from.
  if (_unit) unitHp = _unit->hp;
}

void HealthSystem::DecreaseHP(int takenDamage, bool isBullet) {
  if (isObstacle) {
    DecreaseHPObstacle(takenDamage, isBullet);
    return;
  }
  // A hit may come before OnSyncStart has filled _unit, so it is looked up here as well.
  if (!_unit) _unit = GetComponent<Unit>();
  if (!_unit) return;
  Unit& u = *_unit;
  const int armor = u.armor < 0 ? 0 : u.armor;  // a negative armour never adds to a hit
  // A negative rest is the damage that passes the armour. Armour 5 against damage 8 gives -3, so
  // hp 20 becomes 17 and armour 0; with no armour, rest is the whole hit.
  const int rest = armor - takenDamage;
  if (armor <= 0) {
    u.hp += rest;
    if (_characteristicsUIController) _characteristicsUIController->DecreaseHpBar(u.hp, u.startHp);
  } else if (rest < 0) {
    u.hp += rest;
    u.armor = 0;
    if (_characteristicsUIController) {
      _characteristicsUIController->DecreaseHpBar(u.hp, u.startHp);
      _characteristicsUIController->DecreaseArmorBar(0, u.startArmor);
    }
  } else {
    // Damage equal to the armour also ends here: rest is 0, the armour is used up and hp stays
    // whole.
    u.armor = rest;
    if (_characteristicsUIController) {
      _characteristicsUIController->DecreaseHpBar(u.hp, u.startHp);
      _characteristicsUIController->DecreaseArmorBar(u.armor, u.startArmor);
    }
  }
  // Refreshed at once, so that code reading unitHp later in this frame does not see the value from
  // before the hit.
  unitHp = u.hp;
  if (isBullet) {
    if (audioSourceBullet) audioSourceBullet->Play();
  } else if (audioSourceMelee) {
    audioSourceMelee->Play();
  }
  if (_characteristicsUIController && _characteristicsUIController->gameObject().activeInHierarchy())
    _characteristicsUIController->StartCoroutine(_characteristicsUIController->ShowHpAndArmor(7));
  CheckIfDead();
}

// A hit that leaves hp above 0 makes no sound; the melee sound belongs to the breaking blow, and a
// bullet breaks the obstacle silently.
void HealthSystem::DecreaseHPObstacle(int takenDamage, bool isBullet) {
  hp -= takenDamage;
  if (hp > 0) return;
  if (!isBullet && audioSourceMelee) audioSourceMelee->Play();
  gameObject().SetActive(false);
}

void HealthSystem::CheckIfDead() {
  if (!_unit || _unit->hp > 0 || _dead) return;
  // Set before the signal goes out, so a handler that deals more damage to this fighter cannot
  // start a second death.
  _dead = true;
  gameObject().tag("Dead");
  // A negative layer number means the name was not found, and the parts then keep their layers.
  const int dead = engine::LayerMask::NameToLayer("Dead");
  if (_unitPhysicsController) {
    for (const auto& rb : _unitPhysicsController->allChilds)
      if (rb && dead >= 0) rb->gameObject().layer(dead);
    _unitPhysicsController->DisableConstraints();
    _unitPhysicsController->PhysicsState(false);
    _unitPhysicsController->DisableWeaponPhysics();
  }
  if (_rb) _rb->drag(0);
  FireDeath();
  // The delayed action holds its own Ref and tests it again, since the body may be gone 0.1
  // seconds later. Without a wait system there is neither throw nor settling, but the death has
  // already been signalled.
  engine::Ref<engine::Rigidbody> rb = _rb;
  if (!_waitSystem) return;
  _waitSystem->WaitRoutine(0.1f, engine::Action<>(this, [rb] {
                             if (rb) rb->AddForce(engine::Vector3(0, 0, -20), engine::ForceMode::VelocityChange);
                           }));
  // The weapon's body is left out, so it is not braked and its movement cannot delay the figure's
  // rest.
  std::vector<engine::Ref<engine::Rigidbody>> parts;
  if (_unitPhysicsController)
    for (const auto& part : _unitPhysicsController->allChilds)
      if (part && part.get() != _unitPhysicsController->weaponBody()) parts.emplace_back(part.get());
  StartCoroutine(SettleRagdoll(std::move(parts)));
}

// The list is taken by value because the coroutine goes on using it long after CheckIfDead has
// returned.
engine::Routine HealthSystem::SettleRagdoll(std::vector<engine::Ref<engine::Rigidbody>> parts) {
  // Undamped, the throw slides on for seconds; once it has carried the body
  // out of the line, the ragdoll brakes like a fallen body.
  co_await engine::WaitForSeconds(kRagdollBrakeAfter);
  for (const auto& part : parts)
    if (part) {
      // Drag is only ever raised: 0 becomes 4, while a part already at 10 stays at 10.
      part->drag(std::max(part->drag(), kRagdollDrag));
      part->angularDrag(std::max(part->angularDrag(), kRagdollDrag));
    }
  // The limbs' springs against the floor keep a slow creep going: once every
  // part is slow, the whole figure sleeps together (a hit or a push wakes it).
  for (;;) {
    // Waiting at the top of the loop means that the continue below also gives up the frame instead
    // of spinning.
    co_await engine::NextFrame{};
    // One part over either limit keeps the whole figure awake: speed 0.5 with spin 2.5 still
    // counts as moving. Parts that no longer exist are ignored.
    bool slow = true;
    for (const auto& part : parts)
      if (part && (part->speed() > kRagdollRestSpeed || glm::length(part->angularVelocity()) > kRagdollRestSpin))
        slow = false;
    if (!slow) continue;
    for (const auto& part : parts)
      if (part) part->Sleep();
    co_return;
  }
}

// Only an enemy's signal carries its section; a player's SectorID is 0. A unit flagged as neither
// side sends nothing.
void HealthSystem::FireDeath() {
  if (!_signal || !_unit) return;
  if (_unit->isEnemyUnit)
    _signal->Fire(OnUnitDie{.IsPlayerUnit = false, .IsEnemyUnit = true, .SectorID = _unit->sectionOfUnit,
                            .FloorID = _unit->floorID});
  else if (_unit->isPlayerUnit)
    _signal->Fire(OnUnitDie{.IsPlayerUnit = true, .IsEnemyUnit = false, .SectorID = 0, .FloorID = _unit->floorID});
}

void HealthSystem::LeaveTheWorld() {
  if (isObstacle || _dead) return;
  if (!_unit) _unit = GetComponent<Unit>();
  if (!_unit || (!_unit->isEnemyUnit && !_unit->isPlayerUnit)) return;
  // With the flag set, a later hit still passes through DecreaseHP but stops in CheckIfDead, with
  // no second signal and no ragdoll.
  _dead = true;
  _unit->hp = 0;  // the floor's recount must not see it alive
  unitHp = 0;
  gameObject().tag("Dead");
  FireDeath();
}

// The sibling components are not listed here because OnSyncStart finds them on the object itself.
void HealthSystem::Describe(Template::Scripts::DI::Schema<HealthSystem>& s) {
  s.Field("isObstacle", &HealthSystem::isObstacle)
      .Field("hp", &HealthSystem::hp)
      .Field("soundsConfig", &HealthSystem::soundsConfig)
      .Field("audioSourceMelee", &HealthSystem::audioSourceMelee)
      .Field("audioSourceBullet", &HealthSystem::audioSourceBullet)
      .In(&HealthSystem::_signal)
      .In(&HealthSystem::_waitSystem);
}
