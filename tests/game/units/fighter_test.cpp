// The fighter's life on small scenes built as the templates are: its level,
// damage through armour, death into a ragdoll with one signal, the kick and
// the reward, rooms opening, corpses shoved aside and falling out of the world.
#include "game/board/save_units.h"
#include "game/units/fighter_fixture.h"

namespace fighter_test {
namespace {

TEST_F(FighterTest, AnEnemyTakesItsLevelsCharacteristicsAndShowsItsLevel) {
  Fighter enemy, player, blocked;
  Build([&](Scene&) {
    enemy = Make("EnemyUnit", 3, {5, 0.5f, 0}, Levels(5));
    player = Make("PlayerUnit", 1, {0, 0.5f, 0}, Levels(5));
    blocked = Make("EnemyUnit", 2, {8, 0.5f, 0}, Levels(5));
    blocked.unit->blockConfig = true;
    blocked.unit->hp = 7;
    blocked.unit->armor = 3;
  });
  Frames(1);
  EXPECT_TRUE(enemy.unit->isEnemyUnit);
  EXPECT_FALSE(enemy.unit->isPlayerUnit);
  EXPECT_EQ(enemy.unit->hp, 300);
  EXPECT_EQ(enemy.unit->armor, 20);
  EXPECT_EQ(enemy.unit->damage, 30);
  EXPECT_FLOAT_EQ(enemy.unit->attackSpeed, 1.3f);
  EXPECT_EQ(enemy.unit->moneyReward, 15);
  EXPECT_EQ(enemy.unit->startHp, 300);
  EXPECT_EQ(enemy.unit->startArmor, 20);
  EXPECT_EQ(enemy.level->text, "LVL 3");
  EXPECT_EQ(enemy.unit->characterType, 1) << "a melee combat component makes it melee";
  EXPECT_EQ(enemy.root->layer(), Layer("Ignore Raycast")) << "out of the players' reach until its room opens";
  EXPECT_FALSE(enemy.unit->weaponCollider->enabled()) << "contact colliders are off on the board";
  EXPECT_FLOAT_EQ(enemy.armor->alpha(), 1);
  // A level-1 player has no armour: its armour bar is invisible.
  EXPECT_TRUE(player.unit->isPlayerUnit);
  EXPECT_FLOAT_EQ(player.armor->alpha(), 0);
  EXPECT_NEAR(glm::dot(player.model->transform().rotation(), EulerToQuaternion({0, 90, 0})), 1, 1e-4f);
  // Hand-set characteristics stay, and still become the bars' full values.
  EXPECT_EQ(blocked.unit->hp, 7);
  EXPECT_EQ(blocked.unit->startHp, 7);
  EXPECT_EQ(blocked.unit->startArmor, 3);

  // A merge raises the level: full health and armour of the new level, text at once.
  player.unit->unitLevel = 4;
  EXPECT_TRUE(player.unit->CanUpgrade());
  player.unit->SetLevel();
  EXPECT_EQ(player.unit->hp, 400);
  EXPECT_EQ(player.unit->startArmor, 30);
  EXPECT_EQ(player.level->text, "LVL 4");
  EXPECT_FLOAT_EQ(player.armor->alpha(), 1);
  player.unit->unitLevel = 5;
  EXPECT_FALSE(player.unit->CanUpgrade()) << "the last level of the config";

  // A saved or configured level outside 1..max plays as the nearest one.
  for (int bad : {0, -3, 9}) {
    enemy.unit->unitLevel = bad;
    enemy.unit->SetLevel();
    const int expected = bad < 1 ? 1 : 5;
    EXPECT_EQ(enemy.unit->unitLevel, expected) << bad;
    EXPECT_EQ(enemy.unit->hp, 100 * expected) << bad;
  }
  EXPECT_GE(log.Count(LogLevel::Warning), 3);
}

// Damage through armour, in whole points; the bars follow on the next frame.
TEST_F(FighterTest, DamageGoesThroughArmourFirst) {
  struct Case {
    int armor, hp, damage;
    int armorAfter, hpAfter;
    float hpBar, armorBar;  // -1: the bar is not touched
  };
  const Case cases[] = {
      {3, 10, 5, 0, 8, 0.8f, 0},       // the armour absorbs 3, health loses 2
      {5, 10, 5, 0, 10, 1, 0},         // all absorbed; the armour bar empties
      {0, 10, 5, 0, 5, 0.5f, -1},      // no armour: health loses it all
      {8, 10, 5, 3, 10, 1, 0.375f},    // armour left
      {-4, 10, 5, -4, 5, 0.5f, -1},    // a negative armour counts as none, never as extra damage
      {0, 10, 4, 0, 6, 0.6f, -1},
  };
  std::vector<Fighter> fighters;
  Build([&](Scene&) {
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      Fighter f = Make("EnemyUnit", 1, {2.0f * static_cast<float>(i), 0.5f, 0}, Levels(3));
      f.unit->blockConfig = true;
      f.unit->armor = cases[i].armor;
      f.unit->hp = cases[i].hp;
      fighters.push_back(f);
    }
  });
  Frames(1);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    fighters[i].armor->fillAmount(0.9f);  // to see whether the bar was touched
    fighters[i].health->DecreaseHP(cases[i].damage, false);
  }
  Frames(2);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE("armour " + std::to_string(c.armor) + ", damage " + std::to_string(c.damage));
    EXPECT_EQ(fighters[i].unit->armor, c.armorAfter);
    EXPECT_EQ(fighters[i].unit->hp, c.hpAfter);
    EXPECT_EQ(fighters[i].health->unitHp, c.hpAfter);
    EXPECT_NEAR(fighters[i].hp->fillAmount(), c.hpBar, 1e-5f);
    EXPECT_NEAR(fighters[i].armor->fillAmount(), c.armorBar < 0 ? 0.9f : c.armorBar, 1e-5f);
    EXPECT_TRUE(fighters[i].hp->gameObject().activeSelf()) << "the bars show after a hit";
    EXPECT_EQ(fighters[i].root->tag(), "EnemyUnit");
  }
  EXPECT_TRUE(deaths->deaths.empty()) << deaths->Text();
}

TEST_F(FighterTest, ALethalHitMakesARagdollThatIsKickedOutOfTheLineAndPaysOnce) {
  Fighter enemy, player;
  Build([&](Scene&) {
    enemy = Make("EnemyUnit", 2, {4, 0.5f, 0}, Levels(3));
    player = Make("PlayerUnit", 1, {0, 0.5f, 0}, Levels(3));
  });
  Frames(2);
  Template::Scripts::DI::MonoDI::Instance()->signal().Fire(OnStartGame{.IsGameStarted = true});
  RunFor(0.5f);
  enemy.unit->sectionOfUnit = 2;
  enemy.unit->floorID = 1;
  player.unit->sectionOfUnit = 1;
  player.unit->floorID = 2;
  const int moneyBefore = money->PlayerMoney();

  // hp 200, armour 10: 206 takes the armour and exactly the rest of the health.
  enemy.health->DecreaseHP(206, false);
  EXPECT_EQ(enemy.unit->hp, 4);
  enemy.health->DecreaseHP(4, true);  // hp 0 is dead: death is hp <= 0
  EXPECT_EQ(enemy.unit->hp, 0);
  EXPECT_EQ(enemy.root->tag(), "Dead");
  for (Rigidbody* rb : enemy.bodies) {
    EXPECT_EQ(rb->gameObject().layer(), Layer("Dead")) << rb->name();
    EXPECT_EQ(rb->constraints(), kConstraintsNone);
    EXPECT_FALSE(rb->isKinematic()) << rb->name();
  }
  EXPECT_EQ(enemy.weapon->transform().parent(), nullptr) << "the weapon is thrown away";
  EXPECT_FLOAT_EQ(enemy.main()->drag(), 0);
  ASSERT_EQ(deaths->deaths.size(), 1u) << deaths->Text();
  EXPECT_FALSE(deaths->deaths[0].IsPlayerUnit);
  EXPECT_TRUE(deaths->deaths[0].IsEnemyUnit);
  EXPECT_EQ(deaths->deaths[0].SectorID, 2);
  EXPECT_EQ(deaths->deaths[0].FloorID, 1);

  // The body is kicked along -z 0.1 s later, not before.
  RunFor(0.08f);
  EXPECT_GT(enemy.main()->velocity().z, -5) << "no kick before 0.1 s";
  RunFor(0.05f);
  EXPECT_LT(enemy.main()->velocity().z, -10) << "kicked along -z";
  EXPECT_LT(enemy.weapon->GetComponent<Rigidbody>()->velocity().z, -5) << "the weapon flies too";
  EXPECT_FALSE(enemy.hp->gameObject().activeSelf()) << "the bars go with the death";
  // The reward flies up and is credited once, however often the corpse is hit.
  enemy.health->DecreaseHP(50, false);
  RunFor(0.5f);
  EXPECT_EQ(money->PlayerMoney(), moneyBefore + enemy.unit->moneyReward);
  EXPECT_EQ(enemy.unit->moneyReward, 10);
  EXPECT_EQ(deaths->deaths.size(), 1u) << "one death, one signal: " << deaths->Text();
  RunFor(3);
  EXPECT_EQ(money->PlayerMoney(), moneyBefore + 10);
  EXPECT_LT(enemy.root->transform().position().z, -1) << "out of the line of advance";
  EXPECT_GT(enemy.root->transform().position().y, -0.5f) << "never through the floor";

  // A player fighter's death always carries section 0.
  player.health->DecreaseHP(1000, false);
  ASSERT_EQ(deaths->deaths.size(), 2u) << deaths->Text();
  EXPECT_TRUE(deaths->deaths[1].IsPlayerUnit);
  EXPECT_FALSE(deaths->deaths[1].IsEnemyUnit);
  EXPECT_EQ(deaths->deaths[1].SectorID, 0);
  EXPECT_EQ(deaths->deaths[1].FloorID, 2);
}

TEST_F(FighterTest, ARoomOpeningReleasesOnlyTheEnemiesOfItsFloorAndSection) {
  Fighter byDoor, other, byWindow, player;
  Build([&](Scene&) {
    byDoor = Make("EnemyUnit", 1, {4, 0.5f, 0}, Levels(3));
    other = Make("EnemyUnit", 1, {6, 0.5f, 0}, Levels(3));
    byWindow = Make("EnemyUnit", 1, {8, 0.5f, 0}, Levels(3));
    player = Make("PlayerUnit", 1, {0, 0.5f, 0}, Levels(3));
  });
  Frames(1);
  auto set = [](Fighter& f, int section, int floor) {
    f.unit->sectionOfUnit = section;
    f.unit->floorID = floor;
  };
  set(byDoor, 2, 1);
  set(other, 3, 1);
  set(byWindow, 3, 2);
  set(player, 0, 1);
  auto& bus = Template::Scripts::DI::MonoDI::Instance()->signal();
  EXPECT_TRUE(byDoor.main()->isKinematic());
  // A door of floor 1, section 3 opens: only the enemy standing there moves.
  bus.Fire(OnOpenDoor{.DoorSector = 3, .DoorFloor = 1});
  EXPECT_TRUE(byDoor.main()->isKinematic());
  EXPECT_FALSE(other.main()->isKinematic());
  EXPECT_TRUE(other.bodies.back()->isKinematic()) << "the held weapon keeps its state";
  bus.Fire(OnOpenDoor{.DoorSector = 2, .DoorFloor = 1});
  EXPECT_FALSE(byDoor.main()->isKinematic());
  RunFor(0.25f);
  EXPECT_EQ(byDoor.root->layer(), Layer("Ignore Raycast")) << "the layer changes 0.3 s after the door";
  RunFor(0.1f);
  EXPECT_EQ(byDoor.root->layer(), Layer("Enemy"));
  EXPECT_EQ(byWindow.root->layer(), Layer("Ignore Raycast"));
  // A window matches its floor on WindowID and its section on SectorID.
  bus.Fire(IsWindow{.WindowID = 3, .SectorID = 2});
  EXPECT_TRUE(byWindow.main()->isKinematic());
  bus.Fire(IsWindow{.WindowID = 2, .SectorID = 3});
  EXPECT_FALSE(byWindow.main()->isKinematic());
  RunFor(0.15f);
  EXPECT_EQ(byWindow.root->layer(), Layer("Ignore Raycast"));
  RunFor(0.1f);
  EXPECT_EQ(byWindow.root->layer(), Layer("Enemy"));
  // Player fighters stay as they are; only a cleared section moves them on.
  EXPECT_TRUE(player.main()->isKinematic());
  EXPECT_EQ(player.root->layer(), Layer("Ignore Raycast"));
  bus.Fire(OnFinishClearSection{});
  EXPECT_EQ(player.unit->sectionOfUnit, 1);
  EXPECT_EQ(byDoor.unit->sectionOfUnit, 2);
}

TEST_F(FighterTest, TheFightStartTurnsPlayersAndLoosensThemAfterTheTurn) {
  Fighter enemy, player;
  Build([&](Scene&) {
    enemy = Make("EnemyUnit", 1, {4, 0.5f, 0}, Levels(3));
    player = Make("PlayerUnit", 1, {0, 0.5f, 0}, Levels(3));
  });
  Frames(1);
  player.level->alpha(1);
  auto& bus = Template::Scripts::DI::MonoDI::Instance()->signal();
  bus.Fire(OnStartGame{.IsGameStarted = true});
  EXPECT_TRUE(player.unit->weaponCollider->enabled());
  EXPECT_TRUE(enemy.unit->bone1Collider->enabled());
  RunFor(0.15f);
  EXPECT_TRUE(player.main()->isKinematic()) << "still turning";
  EXPECT_GT(player.level->alpha(), 0);
  RunFor(0.25f);
  EXPECT_FALSE(player.main()->isKinematic());
  EXPECT_NEAR(glm::dot(player.model->transform().rotation(), Quaternion(1, 0, 0, 0)), 1, 1e-3f);
  EXPECT_TRUE(enemy.main()->isKinematic()) << "enemies wait for their room";
  EXPECT_FALSE(player.level->gameObject().activeSelf()) << "the level text fades out and goes";
  EXPECT_FALSE(player.levelBack->gameObject().activeSelf()) << "its backing goes with it";
}

TEST_F(FighterTest, LivingFightersShoveCorpsesOutOfTheirWay) {
  Fighter corpse, player;
  Build([&](Scene&) {
    corpse = Make("EnemyUnit", 1, {3, 0.5f, 0}, Levels(3));
    player = Make("PlayerUnit", 1, {0, 0.5f, 0}, Levels(3));
  });
  Frames(2);
  corpse.health->DecreaseHP(1000, false);
  RunFor(1.5f);
  const float z = corpse.root->transform().position().z;
  // The corpse comes into the living fighter's trigger volume.
  player.physics->PhysicsState(false);
  player.main()->MovePosition(corpse.root->transform().position() + Vector3(-0.3f, 0.2f, 0));
  Frames(3);
  EXPECT_LT(corpse.main()->velocity().z, -5) << "shoved along -z";
  RunFor(0.5f);
  EXPECT_LT(corpse.root->transform().position().z, z - 0.5f);
}

TEST_F(FighterTest, AFighterThatFallsOutOfTheWorldIsGoneAndStillCountedDead) {
  Fighter low, falling, dead, flung;
  Build([&](Scene&) {
    low = Make("EnemyUnit", 1, {3, 0.5f, 0}, Levels(3));
    falling = Make("EnemyUnit", 1, {6, 0.5f, 0}, Levels(3));
    dead = Make("PlayerUnit", 1, {0, 0.5f, 0}, Levels(3));
    flung = Make("PlayerUnit", 1, {-3, 0.5f, 0}, Levels(3));
  });
  Frames(1);
  falling.unit->sectionOfUnit = 1;
  falling.unit->floorID = 2;
  Ref<GameObject> lowRef(low.root), fallingRef(falling.root), deadRef(dead.root), flungRef(flung.root);
  dead.health->DecreaseHP(1000, false);
  ASSERT_EQ(deaths->deaths.size(), 1u);
  low.root->transform().position({3, -99.9f, 0});
  falling.root->transform().position({6, -100, 0});
  dead.root->transform().position({0, -150, 0});
  Frames(2);
  EXPECT_TRUE(flungRef) << "not yet flung";
  EXPECT_TRUE(lowRef) << "at -99.9 it stays";
  EXPECT_FALSE(fallingRef) << "at -100 it is removed";
  EXPECT_FALSE(deadRef);
  // The living one counts as fallen, so the fight's counters still reach zero;
  // the corpse was counted when it died.
  ASSERT_EQ(deaths->deaths.size(), 2u) << deaths->Text();
  EXPECT_TRUE(deaths->deaths[1].IsEnemyUnit);
  EXPECT_EQ(deaths->deaths[1].SectorID, 1);
  EXPECT_EQ(deaths->deaths[1].FloorID, 2);
  EXPECT_EQ(money->PlayerMoney(), 0) << "nobody killed it: no reward";
  // Flung far off by a blow, up or sideways: as gone as one fallen below.
  flung.root->transform().position({-2100, 1300, 0});
  Frames(2);
  EXPECT_FALSE(flungRef) << "far off the level it is removed";
  ASSERT_EQ(deaths->deaths.size(), 3u) << deaths->Text();
  EXPECT_TRUE(deaths->deaths[2].IsPlayerUnit);
}

}  // namespace
}  // namespace fighter_test


namespace fighter_test {
namespace {

class BuyLog : public Template::Scripts::DI::InjectedMono {
 public:
  std::vector<Ref<GameObject>> asked;
  static void Describe(Template::Scripts::DI::Schema<BuyLog>& s) { s.Sub(&BuyLog::On); }

 private:
  void On(const OnBuyUnit& b) { asked.push_back(b.Unit); }
};

// The start unit of a level asks for a melee fighter on a first run, goes when
// the board was saved with fighters, and stays when the saved board is empty.
TEST_F(FighterTest, TheStartUnitFollowsTheSavedBoard) {
  struct Case {
    const char* save;  // nullptr: no board saved
    bool asks, stays;
  };
  const Case cases[] = {
      {nullptr, true, false},
      {R"({"container":[{"level":1,"type":1,"spawnId":2},{"level":3,"type":2,"spawnId":5}]})", false, false},
      {R"({"container":[]})", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.save ? c.save : "no save");
    if (c.save)
      PlayerPrefs::SetString("unitlist", c.save);
    else
      PlayerPrefs::DeleteKey("unitlist");
    auto spawn = std::make_shared<SpawnConfig>();
    spawn->meleeUnitTemplate = engine.assets().CreateGameObject("MeleeTemplate");
    Fighter start;
    BuyLog* buys = nullptr;
    Build([&](Scene& s) {
      s.FindByName("System")->AddComponent<SaveUnits>();
      buys = s.CreateGameObject("Buys")->AddComponent<BuyLog>();
      start = Make("PlayerUnit", 1, {0, 0.5f, 0}, Levels(3));
      start.unit->isStartUnit = true;
      start.unit->_spawnConfig = spawn;
    });
    Ref<GameObject> unit(start.root);
    Frames(1);
    EXPECT_EQ(buys->asked.size(), c.asks ? 1u : 0u);
    if (c.asks) EXPECT_EQ(buys->asked[0].get(), spawn->meleeUnitTemplate.get()) << "the melee template";
    EXPECT_EQ(static_cast<bool>(unit), c.stays);
  }
}

}  // namespace
}  // namespace fighter_test
