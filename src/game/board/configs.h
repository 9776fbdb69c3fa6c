#pragma once
// The merge game's tuning records: plain data assets that designers author
// under content/configs/ and the game only reads. Member initialisers are the
// values a newly created asset holds. Each record describes its fields once
// (`Describe`, a template over the content loader's schema, so this header
// needs no loader).
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/asset_ref.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

// One level of a fighter; copied onto a fighter whenever its level is set.
struct UnitCharacteristics {
  int hp = 0;
  int armor = 0;
  int damage = 0;
  float attackRange = 0;  // hidden in the editor: copied, never read afterwards
  float attackSpeed = 0;  // playback speed of the attack animation
  int moneyReward = 0;    // only enemies' values matter

  template <class S>
  static void Describe(S& s) {
    s.Field("hp", &UnitCharacteristics::hp)
        .Field("armor", &UnitCharacteristics::armor)
        .Field("damage", &UnitCharacteristics::damage)
        .Field("attackRange", &UnitCharacteristics::attackRange)
        .Field("attackSpeed", &UnitCharacteristics::attackSpeed)
        .Field("moneyReward", &UnitCharacteristics::moneyReward);
  }
};

// One per fighter kind; entry i describes level i + 1.
struct UnitLevelConfig {
  std::vector<UnitCharacteristics> unitCharacteristics;

  // The highest level a fighter can reach by merging.
  int MaximumLevel() const { return static_cast<int>(unitCharacteristics.size()); }
  // The entry of level L (list position L - 1); null outside 1..MaximumLevel.
  const UnitCharacteristics* ForLevel(int level) const;
  // Two fighters of this level may merge into one of the next.
  bool CanMergeUp(int level) const { return level < MaximumLevel(); }

  template <class S>
  static void Describe(S& s) {
    s.Field("unitCharacteristics", &UnitLevelConfig::unitCharacteristics);
  }
};

struct ShopConfig {
  int StartReward = 5;
  float priceMultiplier = 1.2f;
  float multiplierDecreasePerBuy = 0.01f;
  float multiplierMinimum = 1.2f;
  float meleePrice = 0;
  std::string meleeButtonName;
  float shootingPrice = 0;
  std::string shootingButtonName;

  template <class S>
  static void Describe(S& s) {
    s.Field("StartReward", &ShopConfig::StartReward)
        .Field("priceMultiplier", &ShopConfig::priceMultiplier)
        .Field("multiplierDecreasePerBuy", &ShopConfig::multiplierDecreasePerBuy)
        .Field("multiplierMinimum", &ShopConfig::multiplierMinimum)
        .Field("meleePrice", &ShopConfig::meleePrice)
        .Field("meleeButtonName", &ShopConfig::meleeButtonName)
        .Field("shootingPrice", &ShopConfig::shootingPrice)
        .Field("shootingButtonName", &ShopConfig::shootingButtonName);
  }
};

// The two level-1 fighter templates (prefabs kept in the engine's template scene).
struct SpawnConfig {
  engine::Ref<engine::GameObject> meleeUnitTemplate;
  engine::Ref<engine::GameObject> shootingUnitTemplate;

  template <class S>
  static void Describe(S& s) {
    s.Field("meleeUnitTemplate", &SpawnConfig::meleeUnitTemplate)
        .Field("shootingUnitTemplate", &SpawnConfig::shootingUnitTemplate);
  }
};

struct MergeConfig {
  engine::Ref<engine::GameObject> mergeParticle;
  float particleScale = 0;
  float animationSpeed = 0;  // a duration in seconds, despite its name
  float scale = 0;

  template <class S>
  static void Describe(S& s) {
    s.Field("mergeParticle", &MergeConfig::mergeParticle)
        .Field("particleScale", &MergeConfig::particleScale)
        .Field("animationSpeed", &MergeConfig::animationSpeed)
        .Field("scale", &MergeConfig::scale);
  }
};

// One skin: mesh and material files (meshes/, materials/). An armorMaterial
// left out leaves the body's armour slot (1) as it is.
struct SkinsCollection {
  std::shared_ptr<const engine::Mesh> skinnedMeshRenderer;
  std::shared_ptr<const engine::Material> material;
  std::shared_ptr<const engine::Material> armorMaterial;
  std::shared_ptr<const engine::Mesh> meshRendererWeapon;
  std::shared_ptr<const engine::Material> materialWeapon;
  bool hasShield = false;
  float size = 0;

  bool hasArmorMaterial() const { return armorMaterial != nullptr; }
  // Height of the level badge above the head.
  float BadgeHeight() const { return size / 1.8f; }

  template <class S>
  static void Describe(S& s) {
    s.Field("skinnedMeshRenderer", &SkinsCollection::skinnedMeshRenderer)
        .Field("material", &SkinsCollection::material)
        .Field("armorMaterial", &SkinsCollection::armorMaterial)
        .Field("meshRendererWeapon", &SkinsCollection::meshRendererWeapon)
        .Field("materialWeapon", &SkinsCollection::materialWeapon)
        .Field("hasShield", &SkinsCollection::hasShield)
        .Field("size", &SkinsCollection::size);
  }
};

// For fighters entry i is the skin of level i + 1; for citizens, skin number i + 1.
struct SkinsConfig {
  std::vector<SkinsCollection> skins;

  // The skin of level (or number) L; null outside 1..skins.size().
  const SkinsCollection* ForLevel(int level) const;

  template <class S>
  static void Describe(S& s) {
    s.Field("skins", &SkinsConfig::skins);
  }
};

// Every sound clip of the game with its playback volume.
struct SoundsConfig {
  engine::AssetPath buy;
  float buyVolume = 1;
  engine::AssetPath meleeHit;
  float meleeHitVolume = 1;
  engine::AssetPath shooterHit;
  float shooterHitVolume = 1;
  engine::AssetPath shooterAttack;
  float shooterAttackVolume = 1;
  engine::AssetPath unitJump;
  float unitJumpVolume = 1;
  engine::AssetPath unitMerge;
  float unitMergeVolume = 1;
  engine::AssetPath unitGrab;
  float unitGrabVolume = 1;
  engine::AssetPath hostageSave;
  float hostageSaveVolume = 1;
  engine::AssetPath doorOpen;
  float doorOpenVolume = 1;
  engine::AssetPath windowOpen;
  float windowOpenVolume = 1;
  engine::AssetPath moneyBagTake;
  float moneyBagTakeVolume = 1;

  template <class S>
  static void Describe(S& s) {
    s.Field("buy", &SoundsConfig::buy)
        .Field("buyVolume", &SoundsConfig::buyVolume)
        .Field("meleeHit", &SoundsConfig::meleeHit)
        .Field("meleeHitVolume", &SoundsConfig::meleeHitVolume)
        .Field("shooterHit", &SoundsConfig::shooterHit)
        .Field("shooterHitVolume", &SoundsConfig::shooterHitVolume)
        .Field("shooterAttack", &SoundsConfig::shooterAttack)
        .Field("shooterAttackVolume", &SoundsConfig::shooterAttackVolume)
        .Field("unitJump", &SoundsConfig::unitJump)
        .Field("unitJumpVolume", &SoundsConfig::unitJumpVolume)
        .Field("unitMerge", &SoundsConfig::unitMerge)
        .Field("unitMergeVolume", &SoundsConfig::unitMergeVolume)
        .Field("unitGrab", &SoundsConfig::unitGrab)
        .Field("unitGrabVolume", &SoundsConfig::unitGrabVolume)
        .Field("hostageSave", &SoundsConfig::hostageSave)
        .Field("hostageSaveVolume", &SoundsConfig::hostageSaveVolume)
        .Field("doorOpen", &SoundsConfig::doorOpen)
        .Field("doorOpenVolume", &SoundsConfig::doorOpenVolume)
        .Field("windowOpen", &SoundsConfig::windowOpen)
        .Field("windowOpenVolume", &SoundsConfig::windowOpenVolume)
        .Field("moneyBagTake", &SoundsConfig::moneyBagTake)
        .Field("moneyBagTakeVolume", &SoundsConfig::moneyBagTakeVolume);
  }
};
