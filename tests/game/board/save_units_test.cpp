// The board save: its text byte for byte, its order, reading damaged texts,
// and the editor buttons.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "game/board/id_manager.h"
#include "game/board/spawn_point.h"
#include "engine/platform/player_prefs.h"
#include "framework/injection/mono_di.h"
#include "persistence/pref_keys.h"
#include "game/board/save_units.h"
#include "support/scene_fixture.h"

using namespace engine;
using Project::Scripts::Floor::SpawnPoint;
using Template::Scripts::DI::MonoDI;

namespace {

// Gives each test its own preferences folder, so the exact saved text can be compared without
// meeting another test's data. Tests call Build first, then place fighters on the points and save.
class SaveUnitsTest : public testing_support::SceneTest {
 protected:
  void SetUp() override {
    // The process id and the test name together keep test processes running at the same time out
    // of each other's files.
    dir = std::filesystem::temp_directory_path() / ("breachline-board-" + std::to_string(::getpid()) + "-" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left by an earlier run with the same process id would bring in old keys, so it goes
    // before the preferences are pointed at it.
    std::filesystem::remove_all(dir);
    PlayerPrefs::SetDataFolder(dir);
  }
  void TearDown() override {
    // The order matters: preferences move to another folder first, pending writes are waited for,
    // and then the folder is deleted. Deleting earlier could let a late write bring the file back.
    PlayerPrefs::SetDataFolder(dir / "unused");
    // The writer thread may still be replacing the file.
    engine::PlayerPrefs::WaitForWrites();
    std::filesystem::remove_all(dir);
  }

  // A system object with the root and SaveUnits; a board of `points` spawn
  // points numbered 1..points in hierarchy order.
  void Build(int points, bool withIdManager = true) {
    Load([=, this](Scene& s) {
      GameObject* sys = s.CreateGameObject("System");
      sys->AddComponent<MonoDI>();
      saveUnits = sys->AddComponent<SaveUnits>();
      GameObject* board = s.CreateGameObject("Board");
      // Without an IDManager the points still exist and have their numbers, but there is no list
      // of them for the save to go through.
      IDManager* ids = withIdManager ? board->AddComponent<IDManager>() : nullptr;
      for (int i = 1; i <= points; ++i) {
        GameObject* p = s.CreateGameObject("Point" + std::to_string(i));
        p->transform().SetParent(&board->transform());
        p->transform().position(Vector3(static_cast<float>(i), 0, 0));
        auto* sp = p->AddComponent<SpawnPoint>();
        sp->ID = i;
        spawnPoints.push_back(sp);
        if (ids) ids->spawnPoints.push_back(Ref<SpawnPoint>(sp));
      }
    });
  }
  // Creates the fighter in the active scene, so Build must have run. The fighter stands on no
  // point until AddUnit is called.
  Unit* Fighter(int level, int type) {
    GameObject* go = engine.activeScene().CreateGameObject("Unit");
    auto* u = go->AddComponent<Unit>();
    u->unitLevel = level;
    u->characterType = type;
    return u;
  }

  std::filesystem::path dir;
  SaveUnits* saveUnits = nullptr;
  std::vector<SpawnPoint*> spawnPoints;
};

TEST_F(SaveUnitsTest, TheBoardIsSavedInSpawnPointOrderAsTheCompactText) {
  Build(5);
  // Points 4, 1 and 2 are filled in that order, yet the text lists 1, 2, 4: the order of the
  // points decides, not the order of placing. The empty points 3 and 5 leave no entry.
  spawnPoints[3]->AddUnit(Fighter(2, 1));
  spawnPoints[0]->AddUnit(Fighter(1, 1));
  spawnPoints[1]->AddUnit(Fighter(3, 2));
  // This test asks for the save through the signal, while the later ones call SavePlayerUnits
  // directly. The signal goes through MonoDI's instance, which is why Build adds one.
  MonoDI::Instance()->signal().Fire(SaveData{});
  EXPECT_EQ(PlayerPrefs::GetString("unitlist"),
            R"({"container":[{"level":1,"type":1,"spawnId":1},{"level":3,"type":2,"spawnId":2},)"
            R"({"level":2,"type":1,"spawnId":4}]})");
  auto board = saveUnits->GetPlayersSave();
  ASSERT_TRUE(board);
  // The fields of a PlayerUnit run level, type, spawnId, so {3, 2, 2} is the level 3 fighter of
  // type 2 on point 2.
  EXPECT_EQ(board->container, (std::vector<PlayerUnit>{{1, 1, 1}, {3, 2, 2}, {2, 1, 4}}));
}

TEST_F(SaveUnitsTest, TheExampleTextAndTheEmptyBoard) {
  Build(5);
  spawnPoints[1]->AddUnit(Fighter(1, 1));
  spawnPoints[4]->AddUnit(Fighter(3, 2));
  saveUnits->SavePlayerUnits();
  EXPECT_EQ(PlayerPrefs::GetString("unitlist"),
            R"({"container":[{"level":1,"type":1,"spawnId":2},{"level":3,"type":2,"spawnId":5}]})");
  saveUnits->ResetContainer();
  EXPECT_EQ(PlayerPrefs::GetString("unitlist"), R"({"container":[]})");
  // An empty board is a saved board, unlike no text at all.
  auto board = saveUnits->GetPlayersSave();
  ASSERT_TRUE(board);
  EXPECT_TRUE(board->container.empty());
  PlayerPrefs::DeleteKey("unitlist");
  EXPECT_FALSE(saveUnits->GetPlayersSave());
}

TEST_F(SaveUnitsTest, FightersThatLeftTheirPointOrWereDestroyedAreNotListed) {
  Build(3);
  Unit* dead = Fighter(4, 1);
  spawnPoints[0]->AddUnit(dead);
  spawnPoints[1]->AddUnit(Fighter(2, 2));
  Unit* moving = Fighter(5, 1);
  spawnPoints[2]->AddUnit(moving);
  // RemoveUnit clears the point's side of the link and leaves the fighter's side, as the last
  // check shows. The save goes by the point's side, so this fighter is not listed although it
  // still names point 3.
  spawnPoints[2]->RemoveUnit();  // picked up and on its way elsewhere
  Destroy(&dead->gameObject());
  // Destruction is given a frame to take effect, after which point 1 counts as empty and the save
  // must not touch the dead fighter.
  Frames(1);
  saveUnits->SavePlayerUnits();
  EXPECT_EQ(PlayerPrefs::GetString("unitlist"), R"({"container":[{"level":2,"type":2,"spawnId":2}]})");
  EXPECT_EQ(moving->SpawnPoint(), spawnPoints[2]) << "the fighter keeps its point while it moves";
}

TEST_F(SaveUnitsTest, UnreadableTextsAreNoBoardWithAWarningNamingTheKey) {
  Build(1);
  // Four ways to be unreadable: no JSON at all, a level given as a string, an array at the top,
  // and a container that is an object and not a list.
  for (const char* text : {"not json", "{\"container\":[{\"level\":\"1\"}]}", "[1,2]", "{\"container\":{}}"}) {
    SCOPED_TRACE(text);
    // Cleared for each text, so that the count of 1 below belongs to this text alone.
    log.Clear();
    PlayerPrefs::SetString("unitlist", text);
    EXPECT_FALSE(saveUnits->GetPlayersSave());
    EXPECT_EQ(log.Count(LogLevel::Warning, "\"unitlist\""), 1);
  }
  // Unexpected members are skipped; a missing one keeps its default.
  PlayerPrefs::SetString("unitlist", R"({"version":2,"container":[{"spawnId":3,"level":2,"hat":"red","type":2},{"level":1}]})");
  auto board = saveUnits->GetPlayersSave();
  ASSERT_TRUE(board);
  // The order of members within an entry does not matter. The second entry gives a level alone, so
  // its type and spawnId stay 0.
  EXPECT_EQ(board->container, (std::vector<PlayerUnit>{{2, 2, 3}, {1, 0, 0}}));
  // A missing container is a missing member like any other: the result is a readable, empty board
  // and not a failure.
  PlayerPrefs::SetString("unitlist", "{}");
  ASSERT_TRUE(saveUnits->GetPlayersSave());
  EXPECT_TRUE(saveUnits->GetPlayersSave()->container.empty());
}

TEST_F(SaveUnitsTest, WithoutAnIdManagerTheSaveIsLeftAsItWas) {
  Build(2, false);
  // Seeded with a fighter that is not on the board, so either an empty list or a fresh save
  // written over it would show.
  PlayerPrefs::SetString("unitlist", R"({"container":[{"level":1,"type":1,"spawnId":1}]})");
  saveUnits->SavePlayerUnits();
  EXPECT_EQ(PlayerPrefs::GetString("unitlist"), R"({"container":[{"level":1,"type":1,"spawnId":1}]})");
  EXPECT_EQ(log.Count(LogLevel::Warning, "IDManager"), 1);
}

TEST_F(SaveUnitsTest, ResetCitizenDataDeletesTheFirstThreeRescues) {
  Build(1);
  // Sets keys 0 to 3, one more than the reset covers, to show where it stops.
  for (int n = 0; n < 4; ++n) PrefKeys::Rescue(n).Set(1);
  saveUnits->ResetCitizenData();
  EXPECT_FALSE(PlayerPrefs::HasKey("RESCUE0"));
  EXPECT_FALSE(PlayerPrefs::HasKey("RESCUE2"));
  // The fallback here is 0, so reading 1 shows that the key itself is still there.
  EXPECT_EQ(PlayerPrefs::GetInt("RESCUE3", 0), 1);
}

TEST(PrefKeys, KeysTypesAndDefaults) {
  EXPECT_EQ(PrefKeys::Rescue(12).key, "RESCUE12");
  EXPECT_EQ(PrefKeys::TakeStatus(0).key, "TAKE_STATUS0");
  EXPECT_EQ(PrefKeys::NewUnitProgressPopup(3).key, "NEW_UNIT_PROGRESS_POPUP3");
  EXPECT_EQ(PrefKeys::CurrentScene.defaultValue, 1);
  EXPECT_EQ(PrefKeys::TotalFinishedScenes.defaultValue, 1);
  EXPECT_EQ(PrefKeys::LastLoadedRandom.defaultValue, -1);
  EXPECT_EQ(PrefKeys::Haptic.defaultValue, 1);
  EXPECT_EQ(PrefKeys::Sounds.defaultValue, 1);
  EXPECT_EQ(PrefKeys::PlayerMoney.defaultValue, 0);
  // Pins the size of the key list: adding or removing a key means changing this number too.
  EXPECT_EQ(std::size(PrefKeys::kAll), 16u);
}

}  // namespace
