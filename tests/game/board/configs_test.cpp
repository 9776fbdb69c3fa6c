/*
 * Checks the board's configuration types on values built in code, with no scene and no files.
 * Levels count from 1 while the lists behind them count from 0, so the lookups are tried at the
 * first level, the last one and just outside the range, where they give null. The preset test pins
 * what a default-constructed config holds, so changing a default in the header has to be matched
 * here.
 */
#include "game/board/configs.h"

#include <gtest/gtest.h>

namespace {

// Gives each level its own hp, ten times the level, so a lookup that is off by one returns a
// visibly wrong number.
UnitLevelConfig ThreeLevels() {
  UnitLevelConfig c;
  c.unitCharacteristics = {{.hp = 10, .damage = 1}, {.hp = 20, .damage = 2}, {.hp = 30, .damage = 3}};
  return c;
}

TEST(UnitLevelConfigTest, LevelLReadsEntryLMinusOneAndTheLastLevelDoesNotMerge) {
  const UnitLevelConfig c = ThreeLevels();
  EXPECT_EQ(c.MaximumLevel(), 3);
  ASSERT_NE(c.ForLevel(1), nullptr);
  EXPECT_EQ(c.ForLevel(1)->hp, 10);
  EXPECT_EQ(c.ForLevel(3)->hp, 30);
  EXPECT_EQ(c.ForLevel(0), nullptr);
  EXPECT_EQ(c.ForLevel(4), nullptr);
  // Merging up needs a next level to exist: 2 + 1 = 3 is within the three entries, 3 + 1 = 4 is
  // not. An empty config has maximum level 0, so even level 1 cannot merge.
  EXPECT_TRUE(c.CanMergeUp(2)) << "two level-2 fighters make a level 3";
  EXPECT_FALSE(c.CanMergeUp(3)) << "level 3 is final";
  EXPECT_EQ(UnitLevelConfig{}.MaximumLevel(), 0);
  EXPECT_FALSE(UnitLevelConfig{}.CanMergeUp(1));
}

TEST(ConfigPresetsTest, NewAssetsHoldTheirPresets) {
  const ShopConfig shop;
  EXPECT_EQ(shop.StartReward, 5);
  EXPECT_FLOAT_EQ(shop.priceMultiplier, 1.2f);
  EXPECT_FLOAT_EQ(shop.multiplierDecreasePerBuy, 0.01f);
  EXPECT_FLOAT_EQ(shop.multiplierMinimum, 1.2f);
  EXPECT_EQ(shop.meleePrice, 0);
  EXPECT_EQ(shop.shootingPrice, 0);
  EXPECT_TRUE(shop.meleeButtonName.empty());
  EXPECT_TRUE(shop.shootingButtonName.empty());

  const SoundsConfig sounds;
  for (float v : {sounds.buyVolume, sounds.meleeHitVolume, sounds.shooterHitVolume, sounds.shooterAttackVolume,
                  sounds.unitJumpVolume, sounds.unitMergeVolume, sounds.unitGrabVolume, sounds.hostageSaveVolume,
                  sounds.doorOpenVolume, sounds.windowOpenVolume, sounds.moneyBagTakeVolume})
    EXPECT_FLOAT_EQ(v, 1);
  EXPECT_TRUE(sounds.buy.empty());

  const MergeConfig merge;
  EXPECT_EQ(merge.mergeParticle.get(), nullptr);
  EXPECT_EQ(merge.scale, 0);
  EXPECT_TRUE(SkinsConfig{}.skins.empty());
}

TEST(SkinsConfigTest, SkinsByLevelAndTheOptionalArmourMaterial) {
  SkinsConfig c;
  c.skins.resize(2);
  c.skins[1].armorMaterial = std::make_shared<engine::Material>(glm::vec4(0.7f, 0.7f, 0.75f, 1));
  c.skins[1].size = 1.8f;
  // Comparing addresses shows that the lookup returns the stored entry itself and not a copy.
  EXPECT_EQ(c.ForLevel(1), &c.skins[0]);
  // Two skins cover levels 1 and 2, so level 3 is past the end and gives null.
  EXPECT_EQ(c.ForLevel(3), nullptr);
  EXPECT_FALSE(c.ForLevel(1)->hasArmorMaterial()) << "no armour material: the slot stays as it is";
  EXPECT_TRUE(c.ForLevel(2)->hasArmorMaterial());
  EXPECT_FLOAT_EQ(c.ForLevel(2)->BadgeHeight(), 1.0f);
}

}  // namespace
