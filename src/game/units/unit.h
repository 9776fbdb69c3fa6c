#pragma once
// A fighter of either side: its level and characteristics, its place on the
// board and in the building, and the parts of it the other components reach.
#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "framework/injection/injected_mono.h"
#include "framework/signals/signals.h"
#include "game/board/configs.h"
#include "game/units/unit_type.h"

namespace Project::Scripts::Floor {
class SpawnPoint;
}
namespace Template::Scripts {
class WaitSystem;
}
namespace engine {
class BoxCollider;
class SphereCollider;
class Collider;
class ParticleSystem;
}  // namespace engine
class SaveUnits;
class MoveControllerPlayerUnit;
class UnitPhysicsController;
class CharacteristicsUIController;
class SkinManager;

class Unit : public Template::Scripts::DI::InjectedMono {
 public:
  std::shared_ptr<const UnitLevelConfig> unitLevelConfig;
  std::shared_ptr<const SpawnConfig> spawnConfig;
  ::UnitType unitType = ::UnitType::Melee;
  int unitLevel = 1;
  engine::Ref<engine::GameObject> model;
  engine::Ref<engine::GameObject> trail;
  bool isStartUnit = false;
  bool blockConfig = false;  // keep the six values below as set on the object
  int hp = 0;
  int armor = 0;
  int damage = 0;
  float attackRange = 0;
  float attackSpeed = 0;
  int moneyReward = 0;
  int id = 0;
  int startHp = 0;
  int startArmor = 0;
  bool isPlayerUnit = false;
  bool isEnemyUnit = false;
  int currentSpawnPointIndex = 0;
  int characterType = 1;  // 1 melee, 2 shooting
  engine::Vector3 startPosition{};
  engine::Ref<engine::ParticleSystem> spawnParticle;
  engine::Ref<engine::BoxCollider> weaponCollider;
  engine::Ref<engine::BoxCollider> bone1Collider;
  engine::Ref<engine::SphereCollider> bone2Collider;
  engine::Ref<engine::SphereCollider> bone3Collider;
  engine::Ref<engine::SphereCollider> bone4Collider;
  std::vector<engine::Ref<engine::GameObject>> objectsToChangeLayer;
  std::shared_ptr<const ::SpawnConfig> _spawnConfig;  // used by the start unit
  int sectionOfUnit = 0;
  int floorID = 0;

  Project::Scripts::Floor::SpawnPoint* SpawnPoint() const { return _spawnPoint.get(); }
  void SpawnPoint(Project::Scripts::Floor::SpawnPoint* point);

  void OnSyncStart() override;
  // Applies unitLevel: characteristics, skin, level text. A level outside
  // 1..MaximumLevel is brought into that range first (with a warning).
  void SetLevel();
  bool CanUpgrade() const;
  // characterType from the combat component present.
  void DetectUnitType();
  // Looks the bar and skin components up when SetLevel runs before start.
  void FixNulLRefs();

  // Corpses entering the trigger volume are pushed out of the line.
  void OnTriggerEnter(engine::Collider& other) override;
  // The fall-out check.
  void Update() override;

  static void Describe(Template::Scripts::DI::Schema<Unit>& s);

 protected:
  void OnStartFight(const OnStartGame& signal);
  void OnSectionClear(const OnFinishClearSection& signal);
  void OnDoorOpen(const OnOpenDoor& signal);
  void OnWindowBroke(const IsWindow& signal);
  engine::Routine WaitToChangeLayer();

  Template::Scripts::Signal::SignalBus* _signal = nullptr;
  engine::Ref<Template::Scripts::WaitSystem> _waitSystem;
  engine::Ref<SaveUnits> _saveUnits;
  engine::Ref<MoveControllerPlayerUnit> _moveControllerPlayerUnit;
  engine::Ref<UnitPhysicsController> _unitPhysicsController;
  engine::Ref<CharacteristicsUIController> _characteristicsUIController;
  engine::Ref<SkinManager> _skinManager;

 private:
  void SetContactColliders(bool on);
  engine::Ref<Project::Scripts::Floor::SpawnPoint> _spawnPoint;
  bool _fellOut = false;
};
